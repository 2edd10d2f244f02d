/*
 * Loads complete scenes and checks both outcomes: what a broken one reports and leaves behind, and
 * what a good one builds. Broken scenes come from a table whose rows list pieces of the expected
 * message, so its wording can change while the object path, field and bad value must stay.
 * StepRecorder components log their life cycle into a record shared by all recorders, which shows
 * whether objects came to life, in which order and how they ended. The later tests load several
 * scenes into one engine, or read real files with includes, to check what carries over from one
 * load to the next.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "support/case_name.h"
#include "support/headless_scene.h"
#include "support/step_recorder.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

// One broken scene and what its message must say. The last two members have defaults, so a row can
// stop after mustName. The order of members matters because the rows are filled by position.
struct LoadErrorCase : NamedCase {
    const char* scene;
    std::vector<std::string> mustName; ///< pieces the one error line must hold (the file name is always checked)
    // What the caller demands of the scene on top of the file being well formed: in the rows
    // below, first tags, then component types, then settings. A scene can be valid in itself and
    // still fail for one of these.
    SceneRequirements requirements = {};
    // Pieces that would show a badly built message. An unknown template at the top level must be
    // reported as 'X' and not as '/X', the path that joining an empty parent name would give.
    std::vector<std::string> mustNotName = {};
};

class SceneLoadErrors : public testing::TestWithParam<LoadErrorCase> {};

// Every broken scene starts with a recorder, so the test also sees that no step ran before the check failed.
TEST_P(SceneLoadErrors, Report) {
    // A new scene for each row, so the object count below starts from zero and nothing of an
    // earlier row can hide a leftover.
    HeadlessScene s;
    SceneLoadResult r = s.Load(GetParam().scene, "broken.json", GetParam().requirements);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(r.error.rfind("broken.json", 0), 0u) << r.error;
    // Checks each piece without stopping at the first that is absent, so one run shows all that
    // the message lacks.
    for (const std::string& piece : GetParam().mustName) {
        EXPECT_NE(r.error.find(piece), std::string::npos) << "missing '" << piece << "' in: " << r.error;
    }
    for (const std::string& piece : GetParam().mustNotName) {
        EXPECT_EQ(r.error.find(piece), std::string::npos) << "unexpected '" << piece << "' in: " << r.error;
    }
    // Even "create" must not have been logged. The loader therefore has to find the fault before
    // it brings the first object to life, not undo the work afterwards.
    EXPECT_EQ(StepRecorder::Steps(), std::vector<std::string>{});
    EXPECT_EQ(s.GetScene().LiveObjectCount(), 0u) << "a failed load leaves nothing behind";
    // Two more steps would run anything the failed load had left queued, such as a delayed enable
    // or first step. The record must stay empty after them too.
    s.Step(2);
    EXPECT_EQ(StepRecorder::Steps(), std::vector<std::string>{});
}

// Apart from NotJson, each row lists the healthy recorder object "Ok" first, so a loader that
// created objects while still checking would be caught by its log. Keep that order in new rows.
// Objects are expected by their path from the top, as in 'Root/A', and fields as type and name
// with an index counted from zero: in ["Space", 3.5] the wrong element is Button.keys[1]. The
// number 3000000000 is a valid JSON integer but lies above 2147483647, the largest 32-bit int, so
// it has to be refused and not wrapped to a negative size.
const LoadErrorCase kLoadErrors[] = {
    LoadErrorCase{"UnknownComponentType",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"name": "Root", "children": [{"name": "A", "components": [{"type": "Teleporter"}]}]}]})",
                  {"'Root/A'", "'type'", "Teleporter"}},
    LoadErrorCase{"UnknownField",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"name": "Root", "children": [{"name": "Label", "components": [{"type": "Text", "colour": "#ffffff"}]}]}]})",
                  {"'Root/Label'", "'colour'", "Text"}},
    LoadErrorCase{"WrongValueType",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"name": "Root", "children": [{"name": "Label", "components": [{"type": "Text", "fontSize": "big"}]}]}]})",
                  {"'Root/Label'", "Text.fontSize", "an integer", "a string"}},
    LoadErrorCase{"WrongElementTypeInAList",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"name": "B", "components": [{"type": "Button", "keys": ["Space", 3.5]}]}]})",
                  {"'B'", "Button.keys[1]"}},
    LoadErrorCase{"UnknownEnumName",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"name": "T", "components": [{"type": "PositionTween", "style": "Bounce"}]}]})",
                  {"'T'", "PositionTween.style", "Bounce", "TweenStyle"}},
    LoadErrorCase{"DanglingReference",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder", "target": "Nowhere/Thing"}]}]})",
                  {"'Ok'", "StepRecorder.target", "Nowhere/Thing"}},
    LoadErrorCase{"DanglingRelativeReference",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"name": "S", "components": [{"type": "Slider", "fill": "./Fill"}]}]})",
                  {"'S'", "Slider.fill", "./Fill"}},
    LoadErrorCase{"ReferenceToTheWrongComponent",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder", "peer": "Plain"}]},
            {"name": "Plain"}]})",
                  {"'Ok'", "StepRecorder.peer", "Plain", "has no StepRecorder"}},
    LoadErrorCase{"UnknownSprite",
                  R"({"assets": {"sprites": ["known"]}, "objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"name": "Pic", "components": [{"type": "Image", "sprite": "unknown_sprite"}]}]})",
                  {"'Pic'", "Image.sprite", "unknown_sprite"}},
    LoadErrorCase{"UnknownClip",
                  R"({"assets": {"clips": ["known"]}, "objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"name": "Speaker", "components": [{"type": "AudioSource", "clip": "unknown_clip"}]}]})",
                  {"'Speaker'", "AudioSource.clip", "unknown_clip"}},
    LoadErrorCase{"ABindingToAMissingHandler",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"name": "B", "components": [{"type": "Button", "onClick": [{"target": "Ok", "handler": "Explode"}]}]}]})",
                  {"'B'", "Button.onClick[0]", "Explode"}},
    LoadErrorCase{"MissingRequiredTag",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]}]})",
                  {"'tag'", "\"Root\""},
                  SceneRequirements{{"Root"}, {}, {}}},
    LoadErrorCase{"MissingRequiredComponent",
                  R"({"objects": [
            {"name": "Ok", "tag": "Root", "components": [{"type": "StepRecorder"}]}]})",
                  {"'GameManager'"},
                  SceneRequirements{{"Root"}, {"GameManager"}, {}}},
    LoadErrorCase{"UnknownTemplate",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"name": "Screens", "children": [{"template": "NoSuchScreen", "name": "X"}]}]})",
                  {"'Screens/X'", "'template'", "NoSuchScreen"}},
    LoadErrorCase{"TemplateThatNamesItself",
                  R"({"templates": {"Loop": {"template": "Loop"}}, "objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"template": "Loop"}]})",
                  {"'template'", "contains itself"}},
    LoadErrorCase{"TemplateParameterOfTheWrongType",
                  R"({"templates": {"Lbl": {"name": "L",
            "components": [{"type": "Text", "fontSize": "$size"}]}}, "objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"template": "Lbl", "params": {"size": "huge"}}]})",
                  {"'L'", "Text.fontSize"}},
    LoadErrorCase{"UnknownObjectKey",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"name": "O", "positon": [1, 2]}]})",
                  {"'O'", "'positon'"}},
    LoadErrorCase{"ObjectWithoutAName",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"name": "Parent", "children": [{"tag": "x"}]}]})",
                  {"'Parent'", "'name'"}},
    LoadErrorCase{"UnknownTemplateAtTheTopLevel",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"template": "NoSuchScreen", "name": "X"}]})",
                  {"object 'X'", "NoSuchScreen"},
                  {},
                  {"'/X'"}},
    LoadErrorCase{"KeepNotABoolean",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"name": "Managers", "children": [{"name": "Ads", "keep": "yes"}]}]})",
                  {"'Managers/Ads'", "'keep'", "a boolean", "a string"}},
    LoadErrorCase{"SceneNameNotAString",
                  R"({"scene": 3, "objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]}]})",
                  {"'scene'", "a string", "an integer"}},
    LoadErrorCase{"IntegerTooLarge",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"name": "Label", "components": [{"type": "Text", "fontSize": 3000000000}]}]})",
                  {"'Label'", "Text.fontSize", "3000000000"}},
    LoadErrorCase{"EnumIntegerOutOfRange",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"name": "T", "components": [{"type": "PositionTween", "curve": 17}]}]})",
                  {"'T'", "PositionTween.curve", "17", "TweenCurve"}},
    LoadErrorCase{"NegativeEnumInteger",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"name": "Screen", "components": [{"type": "BaseMenu", "state": -1}]}]})",
                  {"'Screen'", "BaseMenu.state", "GameState"}},
    LoadErrorCase{"BindingComponentNotAString",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"name": "B", "components": [{"type": "Button", "onClick": [
                {"target": "Ok", "handler": "Ping", "component": 1}]}]}]})",
                  {"'B'", "Button.onClick[0].component"}},
    LoadErrorCase{"BindingArgumentTooLarge",
                  R"({"objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]},
            {"name": "B", "components": [{"type": "Button", "onClick": [
                {"target": "Ok", "handler": "Count", "arg": 9999999999}]}]}]})",
                  {"'B'", "Button.onClick[0].arg", "9999999999"}},
    LoadErrorCase{"SettingsNotAnObject",
                  R"({"settings": ["storePageUrl"], "objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]}]})",
                  {"'settings'", "an object of strings"}},
    LoadErrorCase{"SettingNotAString",
                  R"({"settings": {"storePageUrl": 42}, "objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]}]})",
                  {"'settings.storePageUrl'", "a string", "an integer"}},
    LoadErrorCase{"SettingWithAnEmptyName",
                  R"({"settings": {"": "x"}, "objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]}]})",
                  {"'settings'", "setting name"}},
    LoadErrorCase{"MissingRequiredSetting",
                  R"({"settings": {"other": "x"}, "objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]}]})",
                  {"'settings.storePageUrl'", "needs the setting"},
                  SceneRequirements{{}, {}, {"storePageUrl"}}},
    LoadErrorCase{"EmptyRequiredSetting",
                  R"({"settings": {"storePageUrl": ""}, "objects": [
            {"name": "Ok", "components": [{"type": "StepRecorder"}]}]})",
                  {"'settings.storePageUrl'", "needs the setting"},
                  SceneRequirements{{}, {}, {"storePageUrl"}}},
    LoadErrorCase{"NotJson", R"({"objects": [ {"name": "Ok" ]})", {"not valid JSON"}},
};

// With the empty prefix the tests are called SceneLoadErrors.Report/ plus the name of the row.
// GoogleTest needs these names to be unique within the suite and made of letters, digits and
// underscores, so a new row must follow that.
INSTANTIATE_TEST_SUITE_P(, SceneLoadErrors, testing::ValuesIn(kLoadErrors), CaseName{});

// Odd shapes anywhere in the file: each fails with a message that names the file, and none crashes.
TEST(SceneLoader, MalformedShapesFailWithoutCrashing) {
    // Each text is well-formed JSON, so the parser accepts it and the loader's own checks have to
    // refuse it. Most put a value of the wrong kind where an object, list, string or number
    // belongs. Others have the right kind but wrong content, such as a colour with five digits, a
    // scale with four numbers, a binding without a target or a sprite listed in both asset lists.
    const std::vector<std::string> shapes = {
        R"([])",
        R"({"objects": {}})",
        R"({"objects": [1]})",
        R"({"objects": [{"name": 5}]})",
        R"({"objects": [{"name": "A", "components": "Text"}]})",
        R"({"objects": [{"name": "A", "components": [7]}]})",
        R"({"objects": [{"name": "A", "components": [{"type": 7}]}]})",
        R"({"objects": [{"name": "A", "children": {"name": "B"}}]})",
        R"({"objects": [{"name": "A", "children": [null]}]})",
        R"({"objects": [{"name": "A", "position": "here"}]})",
        R"({"objects": [{"name": "A", "position": [1, "2"]}]})",
        R"({"objects": [{"name": "A", "scale": [1, 2, 3, 4]}]})",
        R"({"objects": [{"name": "A", "tag": ["Root"]}]})",
        R"({"objects": [{"name": "A", "active": 1}]})",
        R"({"include": "scene/sprites.json", "objects": []})",
        R"({"include": [3], "objects": []})",
        R"({"include": ["no/such/file.json"], "objects": []})",
        R"({"templates": [], "objects": []})",
        R"({"templates": {"T": {"name": "T"}}, "objects": [{"template": 3}]})",
        R"({"assets": {"sprites": [1]}, "objects": []})",
        R"({"assets": {"sprites": ["a"], "spritesOnFirstUse": ["b"]}, "objects": []})",
        R"({"assets": {"sprites": ["a"], "spritesOnFirstUse": [{"name": "a"}]}, "objects": []})",
        R"({"assets": {"clips": [{"name": "x"}]}, "objects": []})",
        R"({"objects": [{"name": "A", "components": [{"type": "Text", "color": "#12345"}]}]})",
        R"({"objects": [{"name": "A", "components": [{"type": "Text", "color": "#gggggg"}]}]})",
        R"({"objects": [{"name": "A", "components": [{"type": "Text", "color": [1, 2]}]}]})",
        R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": [{"target": 3, "handler": "x"}]}]}]})",
        R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": [{"handler": "x"}]}]}]})",
        R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": {"target": "A"}}]}]})",
        R"({"objects": [{"name": "A", "components": [{"type": "StepRecorder", "peer": 4}]}]})",
        R"({"objects": [{"name": "A", "components": [{"type": "GameManager", "navigationManager": {}}]}]})",
        R"({"objects": [{"name": "A", "components": [{"type": "GameManager", "quotes": "one"}]}]})",
        R"({"objects": [{"name": "A", "components": [{"type": "GameManager", "quotes": [1]}]}]})",
    };
    for (const std::string& text : shapes) {
        // Built anew for each shape, so a shape cannot fail or pass because of what the one before
        // it left.
        HeadlessScene s;
        SceneLoadResult r = s.Load(text, "odd.json");
        // The message prints the shape, since the loop carries on after a failure and the line
        // number alone would not tell which text it was.
        EXPECT_FALSE(r.ok) << text;
        EXPECT_EQ(r.error.rfind("odd.json", 0), 0u) << text << " -> " << r.error;
        EXPECT_EQ(s.GetScene().LiveObjectCount(), 0u) << text;
    }
}

// The table stops growing at its bounds however the file is made: many small settings or one huge one.
TEST(SceneLoader, BoundsTheSettingsTable) {
    // Each of the three texts goes over one bound and is modest otherwise: 300 short entries, one
    // value of 5,000 characters, or one name of 200 characters. A loader that dropped one of the
    // checks would let exactly one of them pass.
    std::string many = R"({"settings": {)";
    for (int i = 0; i < 300; ++i) {
        // The std::string in the middle is needed: two plain literals cannot be joined with +. The
        // names run from k0 to k299 and are all different, so a repeated name is not what fails.
        many += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\": \"v\"";
    }
    many += R"(}, "objects": []})";
    const std::string huge = R"({"settings": {"storePageUrl": ")" + std::string(5000, 'x') + R"("}, "objects": []})";
    const std::string longName = R"({"settings": {")" + std::string(200, 'k') + R"(": "x"}, "objects": []})";
    for (const std::string& text : {many, huge, longName}) {
        HeadlessScene s;
        SceneLoadResult r = s.Load(text, "big.json");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error.rfind("big.json", 0), 0u) << r.error;
        EXPECT_LT(r.error.size(), 300u) << "the message does not echo the input";
        // In the first text the early entries are fine by themselves. They must not remain in the
        // table once a later one breaks the bound.
        EXPECT_TRUE(s.GetScene().Settings().empty());
    }
}

// Reads settings from the file and its includes and replaces them on the next load.
TEST(SceneLoader, ReadsSettingsAndReplacesThemOnLoad) {
    // Real files are needed here, because an include is looked up beside the scene that names it.
    const std::string dir = FreshTestDir();
    WriteFile(dir + "/ids.json", R"({"settings": {"adUnit": "unit-7"}})");
    // Sets a name that twice.json sets as well, with another value. That is harmless until both
    // files belong to one scene.
    WriteFile(dir + "/again.json", R"({"settings": {"storePageUrl": "https://example.org/other"}})");
    WriteFile(dir + "/scene.json", R"({"settings": {"storePageUrl": "https://example.org/snowlane"},
        "include": ["ids.json"], "objects": [{"name": "Ok", "components": [{"type": "StepRecorder"}]}]})");
    WriteFile(dir + "/twice.json", R"({"settings": {"storePageUrl": "https://example.org/snowlane"},
        "include": ["again.json"], "objects": []})");
    HeadlessScene s;
    // The scene and its include set different names, so both entries end up in one table and are
    // read the same way, wherever they came from.
    ASSERT_TRUE(LoadScene(s.GetEngine(), dir + "/scene.json").ok);
    EXPECT_EQ(Settings::Get("storePageUrl"), "https://example.org/snowlane");
    EXPECT_EQ(Settings::Get("adUnit"), "unit-7");
    // No file sets this name. Asking for it is allowed and gives an empty text.
    EXPECT_EQ(Settings::Get("missing"), "");

    // Uses the same engine, which still holds the settings of the first scene. An include may not
    // override a setting: the second definition is an error, whichever value it has.
    SceneLoadResult r = LoadScene(s.GetEngine(), dir + "/twice.json");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("'settings.storePageUrl'"), std::string::npos) << r.error;
    // The message has to name the included file, as the setting's name alone would not tell where
    // the second definition stands.
    EXPECT_NE(r.error.find("again.json"), std::string::npos) << r.error;
    EXPECT_TRUE(s.GetScene().Settings().empty()) << "a failed load keeps no settings of the scene before";

    // The engine must still be usable after the failed load. This scene sets adUnit only, so
    // finding storePageUrl afterwards would mean that a value from an earlier scene had survived.
    ASSERT_TRUE(s.MustLoad(R"({"settings": {"adUnit": "unit-8"}, "objects": []})"));
    EXPECT_EQ(Settings::Get("adUnit"), "unit-8");
    EXPECT_EQ(Settings::Get("storePageUrl"), "");
}

// Expands templates with parameters and resolves relative paths.
TEST(SceneLoader, ExpandsTemplatesAndPaths) {
    HeadlessScene s;
    // "${who}" is replaced inside a longer text, while "$size" is the whole value and takes on the
    // parameter with its type. The number 30 therefore arrives as a number, which fontSize
    // demands. The parameter called size has nothing to do with the object's own "size" key, which
    // stays [10, 20]. Of the two paths, "./Icon" starts at the card itself and "../Keeper" at its
    // parent, so they resolve to Cards/First/Icon and Cards/Keeper only after the card has its
    // place in the tree.
    ASSERT_TRUE(s.MustLoad(R"({
        "assets": {"sprites": ["panel"]},
        "templates": {"Card": {"name": "$name", "size": [10, 20], "components": [
            {"type": "Text", "text": "Hello ${who}!", "fontSize": "$size"},
            {"type": "StepRecorder", "target": "./Icon", "peer": "../Keeper"}],
            "children": [{"name": "Icon", "components": [{"type": "Image", "sprite": "panel"}]}]}},
        "objects": [
            {"name": "Cards", "children": [
                {"name": "Keeper", "components": [{"type": "StepRecorder"}]},
                {"template": "Card", "params": {"name": "First", "who": "rider", "size": 30}, "position": [5, 6]}
            ]}
        ]})"));
    // The name First exists only as a parameter, so finding the card by this path already proves
    // that "$name" was replaced before the object was named.
    SceneObject* card = s.Find("Cards/First");
    // Stops here on failure, since the lines below use the pointer.
    ASSERT_NE(card, nullptr);
    // The position stands beside the template reference and not in the template, so one template
    // can be placed many times. Two numbers are enough; z is then 0.
    EXPECT_EQ(card->LocalPosition(), (Vec3{5, 6, 0}));
    EXPECT_EQ(card->Size(), (Vec2{10, 20}));
    EXPECT_EQ(card->GetComponent<Text>()->text, "Hello rider!");
    EXPECT_EQ(card->GetComponent<Text>()->fontSize, 30);
    // target refers to an object and peer to a component on an object. The same kind of path is
    // written for both, and the type of the field decides what is looked up at its end.
    EXPECT_EQ(card->GetComponent<StepRecorder>()->target.Get(), s.Find("Cards/First/Icon"));
    EXPECT_EQ(card->GetComponent<StepRecorder>()->peer.Get(), s.Get<StepRecorder>("Cards/Keeper"));
    // The component holds a handle and not the name, so the asset table has to turn it back into
    // text for the comparison.
    EXPECT_EQ(s.GetEngine().GetAssets().SpriteName(s.Get<Image>("Cards/First/Icon")->sprite), "panel");
}

// Replaces the loaded scene but keeps objects marked to survive.
TEST(SceneLoader, ReplacesTheSceneKeepsTheKept) {
    HeadlessScene s;
    // The two objects differ only in their name and the keep flag, so any difference in their logs
    // below comes from that flag.
    ASSERT_TRUE(s.MustLoad(R"({"scene": "One", "objects": [
        {"name": "Stays", "keep": true, "components": [{"type": "StepRecorder"}]},
        {"name": "Goes", "components": [{"type": "StepRecorder"}]}]})"));
    // Lets both recorders log "first" before the scene is replaced. Without this step the lists
    // expected below would lack that entry.
    s.Step();
    ASSERT_TRUE(s.MustLoad(R"({"scene": "Two", "objects": [{"name": "New"}]})"));
    EXPECT_EQ(s.GetScene().Name(), "Two");
    EXPECT_NE(s.Find("Stays"), nullptr);
    EXPECT_EQ(s.Find("Goes"), nullptr);
    EXPECT_NE(s.Find("New"), nullptr);
    // The whole life of a replaced object in order. It is disabled before it is destroyed, so
    // cleanup written for the disable step also runs when a scene is replaced.
    EXPECT_EQ(StepRecorder::StepsOf("Goes"),
              (std::vector<std::string>{"create", "enable", "first", "disable", "destroy"}));
    // No second "create" or "enable" and no "disable": the kept object passes through the load
    // untouched and is not saved and rebuilt.
    EXPECT_EQ(StepRecorder::StepsOf("Stays"), (std::vector<std::string>{"create", "enable", "first"}));
}

} // namespace
} // namespace snow::test
