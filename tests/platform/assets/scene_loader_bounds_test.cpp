/*
 * Feeds the scene loader input that is short to write but huge, endless or out of bounds once
 * expanded, and checks that it is refused with a message that tells which bound was hit. Builder
 * functions assemble JSON text, and a parameterised test loads each text into a fresh headless
 * scene. A second fixture works on a real folder tree instead, because includes, sprites, symlinks
 * and pipes only mean something on disk. A few inputs just inside the bounds must still load, so
 * that tightening a limit too far also fails here.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/case_name.h"
#include "support/headless_scene.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

namespace fs = std::filesystem;

// Small files that once crashed, hung or exhausted the loader; each must now end in one line naming the file.
std::string SelfChild() {
    return R"({"templates":{"T":{"name":"T","children":[{"template":"T"}]}},"objects":[{"template":"T"}]})";
}

std::string CycleThroughAnother() {
    // The cycle runs A, B, C, A. C is a plain object between the two templates, so comparing a
    // template only with its direct children would miss it.
    return R"({"templates": {"A": {"name": "A", "children": [{"template": "B"}]},
                             "B": {"name": "B", "children": [{"name": "C", "children": [{"template": "A"}]}]}},
               "objects": [{"template": "A"}]})";
}

// Gives `levels` nested objects plus one leaf. Each level opens an object and an array, so the
// leaf sits 2 * levels + 3 brackets deep: 53 for 25 levels.
std::string DeepNesting(int levels) {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < levels; ++i) {
        s += R"({"name": "n", "children": [)";
    }
    s += R"({"name": "leaf"})";
    for (int i = 0; i < levels; ++i) {
        s += "]}";
    }
    return s + "]}";
}

// Forty different templates, each the child of the one before: shallow JSON, deep objects.
std::string DeepThroughTemplates() {
    std::string s = R"({"templates": {)";
    for (int i = 0; i < 40; ++i) {
        s += "\"T" + std::to_string(i) + R"(": {"name": "n")";
        // The last template gets no child. Naming T40, which does not exist, could fail the load
        // for an unknown template instead of for its depth.
        if (i + 1 < 40) {
            s += R"(, "children": [{"template": "T)" + std::to_string(i + 1) + "\"}]";
        }
        s += i + 1 < 40 ? "}," : "}";
    }
    return s + R"(}, "objects": [{"template": "T0"}]})";
}

// Each level passes its parameter down doubled.
std::string DoublingText() {
    // x starts with 2 characters and doubles on each of 29 handovers, so T29 would receive 2^30
    // characters. Thirty templates stay under the nesting bound of 32, which leaves the growth of
    // the text as the reason to refuse.
    std::string s = R"({"templates": {)";
    for (int i = 0; i < 30; ++i) {
        s += "\"T" + std::to_string(i) + R"(": {"name": "n", "comment": "${x}")";
        if (i + 1 < 30) {
            s += R"(, "children": [{"template": "T)" + std::to_string(i + 1) + R"(", "params": {"x": "${x}${x}"}}])";
        }
        s += i + 1 < 30 ? "}," : "}";
    }
    return s + R"(}, "objects": [{"template": "T0", "params": {"x": "ab"}}]})";
}

// The same with a whole value: "$x" becomes an array holding the parameter twice.
std::string DoublingValue() {
    // T0 receives one number and T29 would receive nested arrays holding 2^29 of them, again
    // without reaching the nesting bound.
    std::string s = R"({"templates": {)";
    for (int i = 0; i < 30; ++i) {
        s += "\"T" + std::to_string(i) + R"(": {"name": "n", "comment": "$x")";
        if (i + 1 < 30) {
            s += R"(, "children": [{"template": "T)" + std::to_string(i + 1) + R"(", "params": {"x": ["$x", "$x"]}}])";
        }
        s += i + 1 < 30 ? "}," : "}";
    }
    return s + R"(}, "objects": [{"template": "T0", "params": {"x": 1}}]})";
}

// Ten children of ten children of ... five levels: 111,111 objects from 400 bytes.
std::string FanOut() {
    std::string s = R"({"templates": {)";
    // F0 to F4 make 1 + 10 + 100 + 1,000 + 10,000 = 11,111 objects, so the bound of 20,000 is
    // crossed among the F5 objects.
    for (int i = 0; i < 6; ++i) {
        s += "\"F" + std::to_string(i) + R"(": {"name": "n")";
        if (i + 1 < 6) {
            s += R"(, "children": [)";
            for (int c = 0; c < 10; ++c) {
                s += (c ? "," : "") + std::string(R"({"template": "F)") + std::to_string(i + 1) + "\"}";
            }
            s += "]";
        }
        s += i + 1 < 6 ? "}," : "}";
    }
    return s + R"(}, "objects": [{"template": "F0"}]})";
}

struct BoundCase : NamedCase {
    // A function rather than a string, so a large text is built only when its own test runs and
    // not while the cases are registered.
    std::function<std::string()> scene;
    // Piece of the message that belongs to one bound. It shows that the intended check refused the
    // scene and not another one that happened to come first.
    const char* mustName;
};

class SceneLoaderBounds : public testing::TestWithParam<BoundCase> {};

// Stop with one line naming the file.
TEST_P(SceneLoaderBounds, OneLine) {
    HeadlessScene s;
    const SceneLoadResult r = s.Load(GetParam().scene(), "hostile.json");
    ASSERT_FALSE(r.ok);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(r.error.rfind("hostile.json", 0), 0u) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
    EXPECT_LT(r.error.size(), 700u) << "names and paths are cut in the message";
    EXPECT_NE(r.error.find(GetParam().mustName), std::string::npos) << r.error;
    EXPECT_EQ(s.GetScene().LiveObjectCount(), 0u);
}

// The 5 MiB case is a valid scene followed by spaces, which JSON allows, so nothing but its size
// can be refused. The prefix Cases keeps these instances in a suite apart from the plain TEST of
// the same name below.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneLoaderBounds,
    testing::Values(BoundCase{"TemplateIsItsOwnChild", SelfChild, "contains itself"},
                    BoundCase{"CycleThroughAnother", CycleThroughAnother, "contains itself"},
                    BoundCase{"FiveThousandLevels", [] { return DeepNesting(5000); }, "deeper than 64"},
                    BoundCase{"DeepThroughTemplates", DeepThroughTemplates, "nest more than 32"},
                    BoundCase{"DoublingTextParameter", DoublingText, "grows beyond"},
                    BoundCase{"DoublingValueParameter", DoublingValue, "expand the scene beyond"},
                    BoundCase{"TemplateFanOut", FanOut, "more than 20000 objects"},
                    BoundCase{"HugeName",
                              [] { return R"({"objects": [{"name": ")" + std::string(5000, 'x') + "\"}]}"; },
                              "longer than 256"},
                    BoundCase{"TooLarge", [] { return "{\"objects\": []}" + std::string(5 * 1024 * 1024, ' '); },
                              "larger than 4 MiB"}),
    CaseName{});

TEST(SceneLoaderBounds, DeepButAllowedNestingLoads) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(DeepNesting(25)));
    // 25 nested objects and the leaf.
    EXPECT_EQ(s.GetScene().LiveObjectCount(), 26u);
}

// Includes and sprites name files; only regular files inside their folder are read, and the message for one outside
// is the same whether it exists or not.
class ConfinedFiles : public testing::Test {
protected:
    void SetUp() override {
        m_root = FreshTestDir();
        m_assets = m_root + "/assets";
        fs::create_directories(m_assets + "/sprites");
        // Valid content on purpose: a refusal can then come only from where the file lies.
        WriteFile(m_root + "/outside.json", R"({"templates": {}})");
        WriteFile(m_assets + "/sprites/fine.svg",
                  R"(<svg width="10" height="20"><rect width="10" height="20"/></svg>)");
    }

    // Overwrites scene.json and uses a new engine on each call, so calls within one test do not
    // affect each other. It loads by path because includes and sprites are looked up relative to
    // real folders.
    SceneLoadResult LoadWith(const std::string& scene) {
        WriteFile(m_assets + "/scene.json", scene);
        EngineConfig config;
        config.assetsDir = m_assets;
        HeadlessScene s(config);
        return LoadScene(s.GetEngine(), m_assets + "/scene.json");
    }

    SceneLoadResult Include(const std::string& name) {
        return LoadWith(R"({"include": [")" + name + R"("], "objects": []})");
    }
    SceneLoadResult Sprite(const std::string& name) {
        return LoadWith(R"({"assets": {"sprites": [")" + name + R"("]}, "objects": []})");
    }

    std::string m_root;
    std::string m_assets;
};

// Includes outside the scene folder are refused alike.
TEST_F(ConfinedFiles, OutsideIncludesAreRefused) {
    // Both links lie inside the folder and lead out of it, so a check of the path text alone would
    // let them through. Reading /dev/zero would never reach an end.
    fs::create_symlink(m_root + "/outside.json", m_assets + "/link.json");
    fs::create_symlink("/dev/zero", m_assets + "/zero.json");
    std::string message;
    for (const char* name :
         {"../outside.json", "../nothing.json", "/dev/zero", "link.json", "zero.json", "sub/../../outside.json"}) {
        const SceneLoadResult r = Include(name);
        ASSERT_FALSE(r.ok) << name;
        EXPECT_EQ(r.error.rfind(m_assets + "/scene.json", 0), 0u) << r.error;
        EXPECT_NE(r.error.find("is not a file in the scene's folder"), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find(m_root + "/outside"), std::string::npos) << "no resolved path: " << r.error;
    }
    EXPECT_FALSE(Include("../outside.json").error.find("exist") != std::string::npos);
}

TEST_F(ConfinedFiles, AnIncludeThatIsNoRegularFileIsNeverRead) {
    // The pipe lies inside the folder, so only its type can refuse it. Opening a pipe for reading
    // normally blocks until a writer comes, and a loader that simply opened it would hang this
    // test.
    ASSERT_EQ(::mkfifo((m_assets + "/pipe.json").c_str(), 0600), 0);
    const SceneLoadResult r = Include("pipe.json");
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.error.find("not a regular file"), std::string::npos) << r.error;

    WriteFile(m_assets + "/good.json", R"({"templates": {"T": {"name": "T"}}})");
    EXPECT_TRUE(LoadWith(R"({"include": ["good.json"], "objects": [{"template": "T"}]})").ok);
    std::string many = R"({"include": [)";
    // One more than the 64 allowed. Naming the same file again counts too.
    for (int i = 0; i < 65; ++i) {
        many += i ? ",\"good.json\"" : "\"good.json\"";
    }
    EXPECT_NE(LoadWith(many + R"(], "objects": []})").error.find("more than 64 included files"), std::string::npos);
}

// Sprites outside the sprite folder are refused and bad pictures named.
TEST_F(ConfinedFiles, SpritesOutsideTheirFolderRefused) {
    fs::create_symlink(m_root + "/outside.json", m_assets + "/sprites/link.svg");
    // Names carry no extension: "link" stands for link.svg. The last one reaches the loader as a
    // JSON escape and becomes a zero byte inside the name, which could cut a path short in C
    // functions.
    for (const char* name : {"../scene", "../../outside", "/etc/passwd", "link", "a\\u0000b"}) {
        const SceneLoadResult r = Sprite(name);
        ASSERT_FALSE(r.ok) << name;
        EXPECT_NE(r.error.find("is not a file in the sprite folder"), std::string::npos) << name << ": " << r.error;
    }
    EXPECT_TRUE(Sprite("fine").ok);
    EXPECT_TRUE(Sprite("not_drawn_yet").ok) << "a sprite without a file is drawn as nothing";

    WriteFile(m_assets + "/sprites/huge.svg", R"(<svg width="10" height="10"><path d="M0 0L1e999 5"/></svg>)");
    const SceneLoadResult r = Sprite("huge");
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.error.find("sprites/huge.svg"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("not finite"), std::string::npos) << r.error;
}

} // namespace
} // namespace snow::test
