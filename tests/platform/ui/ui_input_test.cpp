/*
 * Loads small JSON scenes into a HeadlessScene, feeds pointer and key events into it, and judges
 * the outcome by which steps the button bindings left in StepRecorder. Events wait in the engine's
 * input until a frame is stepped or the UI is processed by hand, so the tests put a Step between a
 * press and what must follow it. Layout coordinates have their origin at the screen centre, and a
 * size is spread evenly around its position. The cases cover when a click counts, which object on
 * top takes a tap, and how keys obey the same covering rules as taps.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "platform/ui/ui_input.h"
#include "support/case_name.h"
#include "support/headless_scene.h"
#include "support/step_recorder.h"

namespace snow::test {
namespace {

/// A recorder at "R" and two buttons side by side whose clicks call R.Ping (Left) and R.Pong (Right).
constexpr const char* kTwoButtons = R"({"objects": [
    {"name": "R", "components": [{"type": "StepRecorder"}]},
    {"name": "Left", "position": [-100, 0], "size": [100, 100], "components": [
        {"type": "Image"}, {"type": "Button", "onClick": [{"target": "R", "handler": "Ping"}], "keys": ["Space"]}]},
    {"name": "Right", "position": [100, 0], "size": [100, 100], "components": [
        {"type": "Image"}, {"type": "Button", "onClick": [{"target": "R", "handler": "Pong"}]}]}
]})";

// Left spans x -150 to -50 and y -50 to 50. The press at (-120, 10) and the release at (-80, -10)
// are about 45 units apart but both inside it, so they still make a click; no BoxTrigger surrounds
// this button.
TEST(ButtonClicks, APressAndReleaseOnTheSameButtonClicksIt) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kTwoButtons));
    s.PointerDown({-120, 10});
    s.Step();
    EXPECT_TRUE(s.Get<Button>("Left")->IsPressed());
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 0) << "a press alone does not click";
    s.PointerUp({-80, -10});
    s.Step();
    EXPECT_FALSE(s.Get<Button>("Left")->IsPressed());
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 1);
    EXPECT_EQ(StepRecorder::Occurrences("R:Pong"), 0);
}

// Both counts are running totals since the scene was loaded, not clicks per event. {"OnPress",
// true, 1, 1} therefore means one click when the finger goes down and no second one at the
// release.
struct PressCase : NamedCase {
    bool clickOnPress;
    int clicksAfterDown;
    int clicksAfterUp;
};

class ButtonPressTiming : public testing::TestWithParam<PressCase> {};

// A finger held on a lane arrow: such a button acts when the finger goes down, and the release adds nothing.
TEST_P(ButtonPressTiming, ClicksOnceAtTheChosenMoment) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kTwoButtons));
    // The shared scene does not mention clickOnPress, so the case sets it on the loaded component
    // before any input arrives.
    s.Get<Button>("Left")->clickOnPress = GetParam().clickOnPress;
    s.PointerDown({-100, 0});
    // Thirty steps with the finger held: a button that clicked again in each frame while pressed
    // would push the total past 1.
    s.Step(30);
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), GetParam().clicksAfterDown);
    EXPECT_TRUE(s.Get<Button>("Left")->IsPressed()) << "held down, it shows pressed either way";
    s.PointerUp({-100, 0});
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), GetParam().clicksAfterUp);
    EXPECT_EQ(StepRecorder::Occurrences("R:Pong"), 0);
}

// The "Cases" prefix names this suite Cases/ButtonPressTiming. Without it the suite would share
// its name with the plain TEST below, which uses another fixture class, and GoogleTest fails tests
// of one suite that mix fixture classes.
INSTANTIATE_TEST_SUITE_P(Cases, ButtonPressTiming,
                         testing::Values(PressCase{"OnRelease", false, 0, 1}, PressCase{"OnPress", true, 1, 1}),
                         CaseName{});

// A press on a click on press button that a panel covers clicks nothing.
TEST(ButtonPressTiming, ACoveredPressButtonClicksNothing) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "R", "components": [{"type": "StepRecorder"}]},
        {"name": "Lane", "size": [100, 100], "components": [
            {"type": "Image"}, {"type": "Button", "clickOnPress": true,
                                "onClick": [{"target": "R", "handler": "Ping"}]}]},
        {"name": "Panel", "size": [720, 1280], "components": [{"type": "Image"}]}
    ]})"));
    // Panel comes after Lane in the object list, so it lies on top, and its 720 by 1280 area
    // includes the origin. Its Image takes the tap although Panel has no button to click.
    s.Tap({0, 0});
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 0);
    // The counter-check: with the panel gone a press alone raises the count to 1, which proves the
    // earlier 0 came from the cover and not from a binding that was never wired up.
    s.Find("Panel")->SetActive(false);
    s.PointerDown({0, 0});
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 1);
}

// Both points are layout coordinates, handed to PointerDown and PointerUp unchanged.
struct MissCase : NamedCase {
    Vec2 down;
    Vec2 up;
};

class ButtonMisses : public testing::TestWithParam<MissCase> {};

// Both counters are checked, so neither the button that got the press nor the one under the
// release may claim the click.
TEST_P(ButtonMisses, ClickNothing) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kTwoButtons));
    s.PointerDown(GetParam().down);
    s.Step();
    s.PointerUp(GetParam().up);
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 0);
    EXPECT_EQ(StepRecorder::Occurrences("R:Pong"), 0);
}

// Left covers x -150 to -50 and Right 50 to 150, both with y -50 to 50. The point (0, 300)
// therefore misses both, while (-100, 0) and (100, 0) are their centres.
INSTANTIATE_TEST_SUITE_P(, ButtonMisses,
                         testing::Values(MissCase{"PressOnOneReleaseOnTheOther", {-100, 0}, {100, 0}},
                                         MissCase{"ReleasedOutside", {-100, 0}, {0, 300}},
                                         MissCase{"PressedOutside", {0, 300}, {-100, 0}}),
                         CaseName{});

struct IgnoredCase : NamedCase {
    // Changes the freshly loaded scene so that Left must ignore input; it runs before the first
    // event is sent.
    std::function<void(HeadlessScene&)> spoil;
};

class IgnoredButtons : public testing::TestWithParam<IgnoredCase> {};

// Neither a tap nor their key clicks them.
TEST_P(IgnoredButtons, TapAndKeyDoNothing) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kTwoButtons));
    GetParam().spoil(s);
    s.TapObject("Left");
    s.Step();
    s.TapKey(Key::Space);
    s.Step();
    // One total covers both attempts, so a click from either the tap or the Space key would make
    // it differ from 0.
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 0);
}

// The first two cases leave the object and its Image active and switch off only the button; the
// third deactivates the whole object.
INSTANTIATE_TEST_SUITE_P(
    , IgnoredButtons,
    testing::Values(IgnoredCase{"Disabled", [](HeadlessScene& s) { s.Get<Button>("Left")->SetEnabled(false); }},
                    IgnoredCase{"NotInteractable",
                                [](HeadlessScene& s) { s.Get<Button>("Left")->interactable = false; }},
                    IgnoredCase{"Hidden", [](HeadlessScene& s) { s.Find("Left")->SetActive(false); }}),
    CaseName{});

// A binding that switches the button off mid press cancels the click.
TEST(ButtonClicks, SwitchedOffMidPressNoClick) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kTwoButtons));
    s.PointerDown({-100, 0});
    s.Step();
    // The Step above has already delivered the press, so the button must be judged again at the
    // release. A click settled at press time would still call Ping here.
    s.Get<Button>("Left")->interactable = false;
    s.PointerUp({-100, 0});
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 0);
}

// Each case carries a whole scene of its own; the tap is the same for all of them.
struct TopmostCase : NamedCase {
    const char* scene;
    const char* expected; ///< the recorder step the tap at the origin makes, or "" for none
};

class TopmostTarget : public testing::TestWithParam<TopmostCase> {};

TEST_P(TopmostTarget, TakesTheTap) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(GetParam().scene));
    s.Tap({0, 0});
    s.Step();
    // Copied into a std::string so that == below compares characters; on two const char pointers
    // it would compare addresses.
    const std::string expected = GetParam().expected;
    // Each case checks both counters, so the wrong button reacting fails the test just as the
    // right one staying silent does. A case that names neither handler expects 0 from both.
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), expected == "Ping" ? 1 : 0);
    EXPECT_EQ(StepRecorder::Occurrences("R:Pong"), expected == "Pong" ? 1 : 0);
}

// In CanvasOrderBeatsHierarchy, Back is listed last but its order 1 is below Front's 5, so Front's
// button gets the tap. ImageOnTopBlocks and NoRaycastTargetLetsThrough differ in substance only by
// raycastTarget, which decides whether the upper picture stops the tap. In ChildClicksParentButton
// the parent spans x 50 to 150 and misses the origin; its child sits at 100 - 100 = 0, takes the
// tap, has no button itself, and so passes the click up to its parent.
const TopmostCase kTopmostCases[] = {
    TopmostCase{"LaterInTheHierarchyIsOnTop", R"({"objects": [
            {"name": "R", "components": [{"type": "StepRecorder"}]},
            {"name": "Under", "size": [100, 100], "components": [
                {"type": "Image"}, {"type": "Button", "onClick": [{"target": "R", "handler": "Ping"}]}]},
            {"name": "Over", "size": [100, 100], "components": [
                {"type": "Image"}, {"type": "Button", "onClick": [{"target": "R", "handler": "Pong"}]}]}
        ]})",
                "Pong"},
    TopmostCase{"CanvasOrderBeatsHierarchy", R"({"objects": [
            {"name": "R", "components": [{"type": "StepRecorder"}]},
            {"name": "Front", "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
                {"name": "B", "size": [100, 100], "components": [
                    {"type": "Image"}, {"type": "Button", "onClick": [{"target": "R", "handler": "Ping"}]}]}]},
            {"name": "Back", "components": [{"type": "Canvas", "sortingOrder": 1}], "children": [
                {"name": "B", "size": [100, 100], "components": [
                    {"type": "Image"}, {"type": "Button", "onClick": [{"target": "R", "handler": "Pong"}]}]}]}
        ]})",
                "Ping"},
    TopmostCase{"ImageOnTopBlocks", R"({"objects": [
            {"name": "R", "components": [{"type": "StepRecorder"}]},
            {"name": "Under", "size": [100, 100], "components": [
                {"type": "Image"}, {"type": "Button", "onClick": [{"target": "R", "handler": "Ping"}]}]},
            {"name": "Cover", "size": [300, 300], "components": [{"type": "Image"}]}
        ]})",
                ""},
    TopmostCase{"NoRaycastTargetLetsThrough", R"({"objects": [
            {"name": "R", "components": [{"type": "StepRecorder"}]},
            {"name": "Under", "size": [100, 100], "components": [
                {"type": "Image"}, {"type": "Button", "onClick": [{"target": "R", "handler": "Ping"}]}]},
            {"name": "Glass", "size": [300, 300], "components": [{"type": "Image", "raycastTarget": false}]}
        ]})",
                "Ping"},
    TopmostCase{"ChildClicksParentButton", R"({"objects": [
            {"name": "R", "components": [{"type": "StepRecorder"}]},
            {"name": "Button", "position": [100, 0], "size": [100, 100], "components": [
                {"type": "Image"}, {"type": "Button", "onClick": [{"target": "R", "handler": "Pong"}]}],
             "children": [{"name": "Icon", "position": [-100, 0], "size": [20, 20], "components": [{"type": "Image"}]}]}
        ]})",
                "Pong"},
};

INSTANTIATE_TEST_SUITE_P(, TopmostTarget, testing::ValuesIn(kTopmostCases), CaseName{});

TEST(ButtonKeys, AKeyClicksOncePerPressNotWhileHeld) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kTwoButtons));
    s.PressKey(Key::Space);
    // Space stays down for five frames, yet the total must be 1: the click belongs to the key
    // going down, not to its being held.
    s.Step(5);
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 1);
    s.ReleaseKey(Key::Space);
    // The release gets a frame of its own before the key goes down again, and the second press
    // then takes the total from 1 to 2.
    s.Step();
    s.PressKey(Key::Space);
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 2);
    EXPECT_EQ(StepRecorder::Occurrences("R:Pong"), 0);
}

TEST(ButtonKeys, AKeyDoesNotReachAButtonThatAPanelCovers) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "R", "components": [{"type": "StepRecorder"}]},
        {"name": "Lane", "size": [100, 100], "components": [
            {"type": "Image"}, {"type": "Button", "onClick": [{"target": "R", "handler": "Ping"}], "keys": ["Left"]}]},
        {"name": "Panel", "size": [720, 1280], "components": [{"type": "Image"}]}
    ]})"));
    // Panel has no key binding at all; its picture lying over Lane is enough to keep the key away.
    s.TapKey(Key::Left);
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 0);
    // Without the panel the same key clicks, so the 0 above was due to the cover and not to a
    // missing binding.
    s.Find("Panel")->SetActive(false);
    s.TapKey(Key::Left);
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 1);
}

// Escape closes what is on top: of the buttons that share a key only the topmost takes a press, and a panel's
// close button under another panel takes none.
TEST(ButtonKeys, OnlyTheTopmostOfTheButtonsSharingAKeyTakesIt) {
    // Upper spans -200 to 200 both ways, while Lower's button spans x 150 to 250 and y 250 to 350.
    // It lies above Upper's top edge and is not covered, so being uncovered is not enough: Upper's
    // button comes later in the hierarchy and takes the key alone.
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "R", "components": [{"type": "StepRecorder"}]},
        {"name": "Lower", "size": [720, 1280], "components": [{"type": "Image"}], "children": [
            {"name": "Close", "position": [200, 300], "size": [100, 100], "components": [
                {"type": "Image"}, {"type": "Button", "onClick": [{"target": "R", "handler": "Ping"}],
                                    "keys": ["Escape"]}]}]},
        {"name": "Upper", "size": [400, 400], "components": [{"type": "Image"}], "children": [
            {"name": "Close", "position": [-100, -100], "size": [100, 100], "components": [
                {"type": "Image"}, {"type": "Button", "onClick": [{"target": "R", "handler": "Pong"}],
                                    "keys": ["Escape"]}]}]}
    ]})"));
    s.TapKey(Key::Escape);
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("R:Pong"), 1);
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 0) << "both are in view, but the upper panel's is on top";
    // Deactivating Upper takes its child button out too, so the next press falls to Lower's: Ping
    // goes from 0 to 1 and Pong stays at 1.
    s.Find("Upper")->SetActive(false);
    s.TapKey(Key::Escape);
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 1);
    EXPECT_EQ(StepRecorder::Occurrences("R:Pong"), 1);
}

struct CoverCase : NamedCase {
    // Spliced into the middle of a JSON array, so a fragment that adds an object has to begin with
    // a comma.
    const char* over; ///< objects after "Screen", a full-screen picture with a recorder
    // Expected both from the UI's own Reaches query and from the key test made on behalf of the
    // screen.
    bool reaches;
};

class KeyReceiver : public testing::TestWithParam<CoverCase> {};

// A screen's own keys (its back key) are kept from it by exactly what keeps taps from its buttons.
TEST_P(KeyReceiver, KeyUnlessCovered) {
    HeadlessScene s;
    // The text is built as first object, extra objects, then the closing brackets; the std::string
    // around the first literal is what makes + work. OwnPanel covers the middle of Screen in every
    // case and must not count as a cover, because it is Screen's own child.
    ASSERT_TRUE(s.MustLoad(std::string(R"({"objects": [
        {"name": "Screen", "size": [720, 1280], "components": [{"type": "Image"}],
         "children": [{"name": "OwnPanel", "size": [400, 400], "components": [{"type": "Image"}]}]})") +
                           GetParam().over + "]}"));
    const SceneObject& screen = *s.Find("Screen");
    EXPECT_EQ(s.GetEngine().GetUi().Reaches(screen), GetParam().reaches);
    s.PressKey(Key::Escape);
    // The order of these three checks matters. Asking on behalf of an object uses up the press for
    // such questions, so the second call gets false even where the first got true, while the form
    // without an object still reports it.
    EXPECT_EQ(Keys::Down(Key::Escape, screen), GetParam().reaches);
    EXPECT_FALSE(Keys::Down(Key::Escape, screen)) << "one press acts once";
    EXPECT_TRUE(Keys::Down(Key::Escape)) << "a plain key test still sees the press";
}

// APopupOnALowerCanvas is listed after Screen, but its order of -1 puts it below, so it hides
// nothing. The banner spans y -640 to -560, a strip at the bottom edge that leaves the middle of
// the screen free, and a partial cover like that does not keep the key away.
const CoverCase kCoverCases[] = {
    CoverCase{"NothingElse", "", true},
    CoverCase{"APopupBackdropOver", R"(, {"name": "Popup", "size": [720, 1280], "components": [{"type": "Image"}]})",
              false},
    CoverCase{"APopupOnALowerCanvas", R"(, {"name": "Popup", "components": [{"type": "Canvas", "sortingOrder": -1}],
        "children": [{"name": "Backdrop", "size": [720, 1280], "components": [{"type": "Image"}]}]})",
              true},
    CoverCase{"GlassOver", R"(, {"name": "Glass", "size": [720, 1280],
        "components": [{"type": "Image", "raycastTarget": false}]})",
              true},
    CoverCase{"AHiddenPopup", R"(, {"name": "Popup", "active": false, "size": [720, 1280],
        "components": [{"type": "Image"}]})",
              true},
    CoverCase{"ABannerOffCentre", R"(, {"name": "Banner", "position": [0, -600], "size": [720, 80],
        "components": [{"type": "Image"}]})",
              true},
};

// The prefix keeps this suite's name apart from the plain KeyReceiver test below, which has
// another fixture class.
INSTANTIATE_TEST_SUITE_P(Cases, KeyReceiver, testing::ValuesIn(kCoverCases), CaseName{});

// A key that clicked a button is taken and the next press is new.
TEST(KeyReceiver, AClickingKeyIsTaken) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "R", "components": [{"type": "StepRecorder"}]},
        {"name": "Screen", "size": [720, 1280]},
        {"name": "Close", "position": [300, 600], "size": [80, 80], "components": [
            {"type": "Image"}, {"type": "Button", "onClick": [{"target": "R", "handler": "Ping"}], "keys": ["Escape"]}]}
    ]})"));
    Engine& engine = s.GetEngine();
    s.PressKey(Key::Escape);
    // Runs the UI pass alone instead of a whole Step, so the button clicks and the test can then
    // ask about that same press.
    engine.GetUi().Process(engine.GetInput());
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 1);
    // Close spans x 260 to 340 and y 560 to 640, away from the middle of Screen, so it is no
    // cover. The answer is false because the button has used the press.
    EXPECT_FALSE(Keys::Down(Key::Escape, *s.Find("Screen")));
    s.Step();
    s.ReleaseKey(Key::Escape);
    // With the button gone nothing else claims Escape, so the new press must reach Screen; a mark
    // left over from the first press would make the last check fail.
    s.Find("Close")->SetActive(false);
    s.PressKey(Key::Escape);
    EXPECT_TRUE(Keys::Down(Key::Escape, *s.Find("Screen")));
}

TEST(ButtonClicks, EveryBindingRunsInOrderWithItsArgument) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "R", "components": [{"type": "StepRecorder"}]},
        {"name": "B", "size": [100, 100], "components": [{"type": "Image"}, {"type": "Button", "onClick": [
            {"target": "R", "handler": "Count", "arg": 3},
            {"target": "R", "handler": "Pong"},
            {"target": "R", "handler": "Count", "arg": 4}]}]}
    ]})"));
    s.TapObject("B");
    s.Step();
    // The first three entries come from the recorder's own start, the rest from the click.
    // Comparing the whole list catches a wrong order, a swapped argument and an extra call alike,
    // which counting would not.
    EXPECT_EQ(StepRecorder::StepsOf("R"),
              (std::vector<std::string>{"create", "enable", "first", "Count(3)", "Pong", "Count(4)"}));
}

} // namespace
} // namespace snow::test
