/*
 * Checks how the OpenGL renderer's name is found: a look for a GPU device node, then a cached
 * answer, then a child process that asks the driver. The lower tests work on plain values, a fake
 * device folder and cache texts built by GlCacheText and read back by ReadGlCache. The fixtures
 * then run ProbeGl against folders of their own and tell from the result's source which step
 * answered. A child's answer reaches the cache only if it names a renderer, so tests that expect a
 * cached answer depend on a successful child or on a cache written beforehand.
 */
#include "platform/sdl/gl_probe.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/case_name.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

using snow::test::PrintTo; // the cases print by their names

// The name also names the case's test folder, so two cases must not share one.
struct DeviceCase {
    const char* name;
    const char* node; ///< a file made under the fake /dev, or "" for none
    bool gpu;
};

class GpuDeviceNode : public testing::TestWithParam<DeviceCase> {};

// Is found only where a GPU could draw.
TEST_P(GpuDeviceNode, FoundOnlyWhereAGpuDraws) {
    const std::string dev = FreshTestDir(GetParam().name);
    // Made for each case, the empty one included: a dri folder with no node in it must not count
    // as a GPU. It also gives nodes such as dri/card0 a parent folder to be written into.
    std::filesystem::create_directories(dev + "/dri/by-path");
    // Tests the first character, so "" creates no node at all.
    if (*GetParam().node) {
        WriteFile(dev + "/" + GetParam().node, "");
    }
    EXPECT_EQ(HasGpuDeviceNode(dev), GetParam().gpu);
}

INSTANTIATE_TEST_SUITE_P(, GpuDeviceNode,
                         testing::Values(DeviceCase{"Nothing", "", false},
                                         DeviceCase{"RenderNode", "dri/renderD128", true},
                                         DeviceCase{"CardNode", "dri/card0", true},
                                         DeviceCase{"VendorNode", "nvidia0", true},
                                         DeviceCase{"UnrelatedNode", "fb0", false}),
                         CaseName{});

// Holds only for the same display and unchanged driver files.
TEST(GlCache, HoldsForSameDisplayAndDriver) {
    const std::string dir = FreshTestDir();
    const std::string driver = dir + "/driver with space_dri.so";
    WriteFile(driver, "v1");
    const std::string text = GlCacheText("x11|:1|", "Radeon RX 6600", {driver});
    ASSERT_FALSE(text.empty());

    std::string renderer;
    EXPECT_TRUE(ReadGlCache(text, "x11|:1|", renderer));
    EXPECT_EQ(renderer, "Radeon RX 6600");
    EXPECT_FALSE(ReadGlCache(text, "x11|:2|", renderer)) << "another display may have another driver";

    // The content grows from 2 to 9 bytes, so the file differs in length even if both writes get
    // the same time stamp.
    WriteFile(driver, "version 2");
    EXPECT_FALSE(ReadGlCache(text, "x11|:1|", renderer)) << "the driver was updated";
    std::filesystem::remove(driver);
    EXPECT_FALSE(ReadGlCache(text, "x11|:1|", renderer)) << "the driver was removed";
    EXPECT_TRUE(GlCacheText("x11|:1|", "name", {driver}).empty()) << "an unreadable file cannot vouch for anything";

    // The last three have the right first line and display, so they must be refused for what
    // follows: no renderer, a file line cut short, an unknown line.
    for (const char* bad : {"", "something else\nrenderer x\n", "snowlane gl probe 1\ndisplay x11|:1|\n",
                            "snowlane gl probe 1\ndisplay x11|:1|\nfile 12\nrenderer x\n",
                            "snowlane gl probe 1\ndisplay x11|:1|\nwhat is this\nrenderer x\n"}) {
        EXPECT_FALSE(ReadGlCache(bad, "x11|:1|", renderer)) << bad;
    }
}

// The base is an aggregate too, which is why each case below wraps its name in braces of its own.
struct CacheTextCase : NamedCase {
    std::string text; ///< "DRIVER" stands for a driver file's line as the game writes it
};

class GlCacheContent : public testing::TestWithParam<CacheTextCase> {};

// Anything but what the game itself writes is no answer, and the next start asks the driver again.
TEST_P(GlCacheContent, UnlikeOursIsNoAnswer) {
    const std::string dir = FreshTestDir(GetParam().name);
    const std::string driver = dir + "/fake_dri.so";
    WriteFile(driver, "v1");
    // This text must be accepted first; otherwise the refusal below could come from the driver
    // file or the display rather than from the case's change.
    const std::string good = GlCacheText("x11|:1|", "Radeon RX 6600", {driver});
    ASSERT_FALSE(good.empty());
    std::string renderer;
    ASSERT_TRUE(ReadGlCache(good, "x11|:1|", renderer)) << "the game's own text is an answer";
    // Cuts from "file " up to "renderer ", which relies on the file line coming before the
    // renderer line. The piece still ends in a newline; it is dropped on insertion because the
    // case texts put their own after DRIVER.
    const std::string fileLine = good.substr(good.find("file "), good.find("renderer ") - good.find("file "));
    std::string text = GetParam().text;
    // Cases without the placeholder are used as they stand; only its first occurrence, 6
    // characters long, is replaced.
    if (const size_t at = text.find("DRIVER"); at != std::string::npos) {
        text.replace(at, 6, fileLine.substr(0, fileLine.size() - 1));
    }
    // The accepted read above left a real name here. Overwriting it shows that a refused text
    // leaves the caller's string alone.
    renderer = "unchanged";
    EXPECT_FALSE(ReadGlCache(text, "x11|:1|", renderer)) << text;
    EXPECT_EQ(renderer, "unchanged");
}

// Both lines are what the reader expects for the display asked for, so a case that starts with
// them is refused for its later lines.
const std::string kHead = "snowlane gl probe 1\ndisplay x11|:1|\n";

// Several cases are one step from a good text: LastLineUnended lacks only the final newline, and
// RendererNotLast has the right lines in the wrong order. In the escape case, a hex digit typed
// straight after \x1b or \x07 would become part of that escape.
INSTANTIATE_TEST_SUITE_P(
    , GlCacheContent,
    testing::Values(CacheTextCase{{"GpuNameWithoutDriverFiles"}, kHead + "renderer NVIDIA GeForce RTX 4090\n"},
                    CacheTextCase{{"EscapeBytesInTheName"}, kHead + "DRIVER\nrenderer \x1b]0;owned\x07\x1b[2J\n"},
                    CacheTextCase{{"OverlongName"}, kHead + "DRIVER\nrenderer " + std::string(300, 'x') + "\n"},
                    CacheTextCase{{"NotADriverFile"}, kHead + "file 2 1.5 /etc/passwd\nrenderer Radeon\n"},
                    CacheTextCase{{"RelativePath"}, kHead + "file 2 1.5 fake_dri.so\nrenderer Radeon\n"},
                    CacheTextCase{{"StampNotNumbers"}, kHead + "file x y /usr/lib/x_dri.so\nrenderer Radeon\n"},
                    CacheTextCase{{"RendererNotLast"}, kHead + "renderer Radeon\nDRIVER\n"},
                    CacheTextCase{{"TwoRenderers"}, kHead + "DRIVER\nrenderer Radeon\nrenderer llvmpipe\n"},
                    CacheTextCase{{"DisplayNotSecond"},
                                  "snowlane gl probe 1\nDRIVER\ndisplay x11|:1|\nrenderer Radeon\n"},
                    CacheTextCase{{"LastLineUnended"}, kHead + "DRIVER\nrenderer Radeon"},
                    CacheTextCase{{"UnknownLine"}, kHead + "DRIVER\nrenderer Radeon\nanything\n"}),
    CaseName{});

/// The probe with a fake device folder that claims a GPU, a cache folder of the test's own, and a child that
/// always fails: an answer comes from the cache, or there is none.
class GlCacheFile : public testing::Test {
protected:
    // The driver file has to exist before the text is built, since GlCacheText returns nothing for
    // a file it cannot read. The text uses the current display key so that ProbeGl accepts it, and
    // is not written here: each step chooses the file's mode and kind.
    void SetUp() override {
        const std::string dir = FreshTestDir();
        m_config.devDir = dir + "/dev";
        std::filesystem::create_directories(m_config.devDir + "/dri");
        WriteFile(m_config.devDir + "/dri/renderD128", "");
        m_config.cacheDir = dir + "/cache";
        std::filesystem::create_directories(m_config.cacheDir);
        m_config.probeExe = "/bin/false";
        m_driver = dir + "/fake_dri.so";
        WriteFile(m_driver, "v1");
        m_cache = m_config.cacheDir + "/gl-renderer.txt";
        m_text = GlCacheText(CurrentDisplayKey(), "Radeon RX 6600", {m_driver});
    }

    GlProbeConfig m_config;
    std::string m_driver;
    std::string m_cache;
    std::string m_text;
};

TEST_F(GlCacheFile, IsTrustedOnlyAsARegularFileThatOnlyThePlayerMayWrite) {
    // The mode is set explicitly because the one a new file gets depends on the umask. This first
    // round proves the content good, so the later refusals are due to the file's mode or kind
    // alone.
    WriteFile(m_cache, m_text);
    ::chmod(m_cache.c_str(), 0600);
    ASSERT_EQ(ProbeGl(m_config).source, GlProbeResult::Source::Cache) << "the game's own cache is used";
    EXPECT_EQ(ProbeGl(m_config).renderer, "Radeon RX 6600");

    ::chmod(m_cache.c_str(), 0666);
    EXPECT_EQ(ProbeGl(m_config).source, GlProbeResult::Source::Child) << "anyone could have written it";
    std::filesystem::remove(m_cache);

    // Same content and same mode as the accepted file, so the link is the only difference.
    const std::string elsewhere = m_config.cacheDir + "/../elsewhere.txt";
    WriteFile(elsewhere, m_text);
    ::chmod(elsewhere.c_str(), 0600);
    std::filesystem::create_symlink(elsewhere, m_cache);
    EXPECT_EQ(ProbeGl(m_config).source, GlProbeResult::Source::Child) << "a link is not followed";
    // Removes the link, not its target; mkfifo fails if the name is still taken.
    std::filesystem::remove(m_cache);

    // A FIFO once held the window's start until a signal came.
    ASSERT_EQ(::mkfifo(m_cache.c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer comes, so a regression here would
    // show as a hang rather than a failed check.
    EXPECT_EQ(ProbeGl(m_config).source, GlProbeResult::Source::Child);
}

#ifdef SNOWLANE_GAME_BINARY
/// The probe as the game runs it: a child process on the offscreen video driver (OpenGL over EGL), with a fake
/// device folder that claims a GPU, so that the child is asked.
class GlProbeChild : public testing::Test {
protected:
    // The cache folder is only named, not created: a probe that is to store its answer has to make
    // it.
    void SetUp() override {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        m_savedDriver = driver ? driver : "";
        m_hadDriver = driver != nullptr;
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        const std::string dir = FreshTestDir();
        m_config.devDir = dir + "/dev";
        std::filesystem::create_directories(m_config.devDir + "/dri");
        WriteFile(m_config.devDir + "/dri/renderD128", "");
        m_config.cacheDir = dir + "/cache";
        m_config.probeExe = SNOWLANE_GAME_BINARY;
    }
    // The environment belongs to the whole process, so later tests would otherwise inherit the
    // offscreen driver. A variable that was unset is removed again, not set to an empty string.
    void TearDown() override {
        if (m_hadDriver) {
            ::setenv("SDL_VIDEODRIVER", m_savedDriver.c_str(), 1);
        } else {
            ::unsetenv("SDL_VIDEODRIVER");
        }
    }

    GlProbeConfig m_config;
    std::string m_savedDriver;
    bool m_hadDriver = false;
};

// Needs a machine where the child finds a renderer, as an empty answer is not stored and the
// second probe would ask again.
TEST_F(GlProbeChild, AsksOnceAndThenAnswersFromTheCache) {
    const GlProbeResult first = ProbeGl(m_config);
    EXPECT_EQ(first.source, GlProbeResult::Source::Child);
    const GlProbeResult second = ProbeGl(m_config);
    EXPECT_EQ(second.source, GlProbeResult::Source::Cache);
    EXPECT_EQ(second.renderer, first.renderer);

    ::setenv("SDL_VIDEODRIVER", "offscreen ", 1); // another display key
    EXPECT_EQ(ProbeGl(m_config).source, GlProbeResult::Source::Child);
}

// The cache was once written through a symlink planted at its temporary name, overwriting a file outside the cache
// folder; a link at the cache's own name is replaced, never followed.
TEST_F(GlProbeChild, WritesTheCacheThroughNoLinkPlantedInItsFolder) {
    std::filesystem::create_directories(m_config.cacheDir);
    const std::string outside = m_config.cacheDir + "/../outside.txt";
    WriteFile(outside, "precious");
    // Takes the names ending in .tmp1 to .tmp63, all linked to one outside file, so a write
    // through any of them shows in a single comparison.
    for (int pid = 1; pid < 64; ++pid) {
        std::filesystem::create_symlink(outside, m_config.cacheDir + "/gl-renderer.txt.tmp" + std::to_string(pid));
    }
    std::filesystem::create_symlink(outside, m_config.cacheDir + "/gl-renderer.txt");
    const GlProbeResult first = ProbeGl(m_config);
    ASSERT_EQ(first.source, GlProbeResult::Source::Child);
    EXPECT_EQ(ReadFile(outside), "precious");
    // Where the child finds no renderer nothing is cached, and only the check of the outside file
    // applies.
    if (!first.renderer.empty()) {
        // symlink_status looks at the link itself; a plain is_regular_file on the path would
        // follow a surviving link to the outside file and pass.
        EXPECT_TRUE(
            std::filesystem::is_regular_file(std::filesystem::symlink_status(m_config.cacheDir + "/gl-renderer.txt")));
        EXPECT_EQ(ProbeGl(m_config).source, GlProbeResult::Source::Cache);
    }
}

TEST_F(GlProbeChild, AFailedChildMeansNoOpenGlAndIsNotCached) {
    m_config.probeExe = "/bin/false";
    // The second round is the one that shows nothing was stored: a cached failure would change the
    // source to Cache.
    for (int i = 0; i < 2; ++i) {
        const GlProbeResult r = ProbeGl(m_config);
        EXPECT_EQ(r.source, GlProbeResult::Source::Child);
        EXPECT_TRUE(r.renderer.empty());
    }
    // Here the program cannot even be started, which must also end in an empty name.
    m_config.probeExe = m_config.devDir + "/no such program";
    EXPECT_TRUE(ProbeGl(m_config).renderer.empty());
}

// The device folder is empty, so the answer comes before any child is run; had one been asked, the
// source would be Child.
TEST(GlProbe, WithoutAGpuDeviceAsksNoDriver) {
    GlProbeConfig config;
    config.devDir = FreshTestDir();
    config.probeExe = "/bin/false";
    const GlProbeResult r = ProbeGl(config);
    EXPECT_EQ(r.source, GlProbeResult::Source::NoGpuDevice);
    EXPECT_TRUE(r.renderer.empty());
}
#endif

} // namespace
} // namespace snow::test
