/*
 * Checks helpers that size sprites, raise sorting orders, shape hit areas, drag objects and type
 * out text, each on a small scene loaded from JSON. Drags are fed in as pointer events with a
 * frame after them, since the components act on input when a frame runs. The typing tests depend
 * on the order of load, show and first frame, and sample the text just before or after a multiple
 * of 0.12 s. Pixel sizing reports its failures through the log, so its fixture captures that too.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/diagnostics/log.h"
#include "platform/physics/box_trigger.h"
#include "platform/ui/ui.h"
#include "support/case_name.h"
#include "support/headless_scene.h"
#include "visual/custom_sprite.h"
#include "visual/extension_methods.h"
#include "visual/panel_depth_manager.h"
#include "visual/real_time.h"
#include "visual/ui_drag_object.h"
#include "visual/ui_text_type_writer.h"

namespace snow::test {
namespace {

// ---- CustomSprite and the pixel operations ----

class PixelSizing : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.MustLoad(R"({"objects": [
            {"name": "S", "components": [{"type": "SpriteRenderer"}, {"type": "CustomSprite"}]},
            {"name": "Bare", "components": [{"type": "SpriteRenderer"}]}]})"));
        // A sprite of 100 by 100 makes the expected scales easy to read: the pixels asked for
        // divided by 100.
        const Sprite square = s.GetEngine().GetAssets().AddSprite("square", {100, 100});
        s.Get<SpriteRenderer>("S")->sprite = square;
        s.Get<SpriteRenderer>("Bare")->sprite = square;
        // The sprite was assigned after loading, so a frame runs before a test asks for sizes.
        s.Step();
    }
    HeadlessScene s;
    LogCapture log;
};

TEST_F(PixelSizing, CustomPixelShowsTheSpriteAtThePixelSizeAsked) {
    // 200 / 100 gives 2 across and 100 / 100 gives 1 up; z stays at 1. The pixel-perfect call
    // below goes back to the sprite's own 100 by 100, in the scale as well as in the stored size.
    ExtensionMethods::MakeCustomPixel(*s.Get<SpriteRenderer>("S"), 200, 100);
    EXPECT_EQ(s.Find("S")->LocalScale(), (Vec3{2, 1, 1}));
    EXPECT_EQ(s.Get<CustomSprite>("S")->customPixelVector, (Vec2{200, 100}));
    ExtensionMethods::MakePixelPerfect(*s.Get<SpriteRenderer>("S"));
    EXPECT_EQ(s.Find("S")->LocalScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(s.Get<CustomSprite>("S")->customPixelVector, (Vec2{100, 100}));
    EXPECT_EQ(s.Get<CustomSprite>("S")->width, 100.0f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Without an enabled custom sprite one error line and no change.
TEST_F(PixelSizing, WithoutASpriteOneError) {
    ExtensionMethods::MakeCustomPixel(*s.Get<SpriteRenderer>("Bare"), 200, 100);
    ExtensionMethods::MakePixelPerfect(*s.Get<SpriteRenderer>("Bare"));
    // A disabled component counts as missing. With the two calls on Bare that makes three errors,
    // and the total of 3 shows that nothing else was logged.
    s.Get<CustomSprite>("S")->SetEnabled(false);
    ExtensionMethods::MakeCustomPixel(*s.Get<SpriteRenderer>("S"), 200, 100);
    EXPECT_EQ(log.CountContaining("No Custom Sprite Component Found.."), 3);
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_EQ(s.Find("Bare")->LocalScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(s.Find("S")->LocalScale(), (Vec3{1, 1, 1}));
}

// A sprite without size is an error not an infinite scale.
TEST_F(PixelSizing, ASizelessSpriteIsAnError) {
    // An empty sprite has no width to divide 200 by, so the scale must stay as it was.
    s.Get<SpriteRenderer>("S")->sprite = {};
    s.Step();
    ExtensionMethods::MakeCustomPixel(*s.Get<SpriteRenderer>("S"), 200, 100);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(s.Find("S")->LocalScale(), (Vec3{1, 1, 1}));
}

TEST(ScaleHelpers, SetAndGetOneAxisOfTheLocalScale) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [{"name": "O", "scale": [2, 3, 4]}]})"));
    SceneObject& o = *s.Find("O");
    // Scales of 2, 3 and 4 differ on every axis, so a setter that touched the wrong one, or reset
    // z, would show.
    ExtensionMethods::XScaleSetter(o, 5);
    EXPECT_EQ(o.LocalScale(), (Vec3{5, 3, 4}));
    ExtensionMethods::YScaleSetter(o, 6);
    EXPECT_EQ(o.LocalScale(), (Vec3{5, 6, 4}));
    EXPECT_EQ(ExtensionMethods::XScaleGetter(o), 5.0f);
    EXPECT_EQ(ExtensionMethods::YScaleGetter(o), 6.0f);
}

// ---- PanelDepthManager ----

struct DepthCase : NamedCase {
    // Whether the offsets 3 and 5 in the scene are multiplied by 100 before use.
    bool inHundreds;
    // The amounts expected to be added to sprite and canvas orders: 300 and 500 in hundreds,
    // otherwise 3 and 5.
    int sprite;
    int canvas;
};

class PanelDepth : public testing::TestWithParam<DepthCase> {};

// Raises every sprite and canvas below once inactive ones too.
TEST_P(PanelDepth, RaisesAllBelowOnceEvenInactive) {
    const DepthCase& c = GetParam();
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(std::string(R"({"objects": [{"name": "Panel", "components": [
        {"type": "Canvas", "sortingOrder": 1},
        {"type": "PanelDepthManager", "Sprite_Depth_Offset": 3, "Canvas_Depth_Offset": 5, "inHundreds": )") +
                           (c.inHundreds ? "true" : "false") + R"(}], "children": [
        {"name": "A", "components": [{"type": "SpriteRenderer", "sortingOrder": 2}]},
        {"name": "Off", "active": false, "children": [
            {"name": "B", "components": [{"type": "SpriteRenderer"}, {"type": "Canvas", "sortingOrder": -1}]}]}]},
        {"name": "Outside", "components": [{"type": "SpriteRenderer"}]}]})"));
    // Three frames, so that an offset added again in later frames would show: the panel's canvas
    // must end at 1 + 500 = 501, not higher.
    s.Step(3);
    EXPECT_EQ(s.Get<Canvas>("Panel")->sortingOrder, 1 + c.canvas);
    EXPECT_EQ(s.Get<SpriteRenderer>("Panel/A")->sortingOrder, 2 + c.sprite);
    // B sits under an inactive object and began at 0, so its order is the offset itself. Its
    // canvas began at -1 and ends at 499 or 4.
    EXPECT_EQ(s.Get<SpriteRenderer>("Panel/Off/B")->sortingOrder, c.sprite);
    EXPECT_EQ(s.Get<Canvas>("Panel/Off/B")->sortingOrder, -1 + c.canvas);
    // A sibling of the panel is not below it and keeps its order.
    EXPECT_EQ(s.Get<SpriteRenderer>("Outside")->sortingOrder, 0);
    EXPECT_EQ(s.Get<PanelDepthManager>("Panel")->Sprite_Depth_Offset, c.sprite) << "the products are kept";
}

// The first value of a case fills its NamedCase base, and the rest follow the order of the fields
// in DepthCase.
INSTANTIATE_TEST_SUITE_P(, PanelDepth,
                         testing::Values(DepthCase{"InHundreds", true, 300, 500}, DepthCase{"AsTheyAre", false, 3, 5}),
                         CaseName{});

// ---- UIShapedHitbox ----

TEST(UIShapedHitbox, LetsOnlyVisiblePixelsTakeHits) {
    HeadlessScene s;
    ASSERT_TRUE(
        s.MustLoad(R"({"objects": [{"name": "I", "components": [{"type": "Image"}, {"type": "UIShapedHitbox"}]}]})"));
    // Still 0 after loading: the threshold is set with the first frame and not before it.
    EXPECT_EQ(s.Get<Image>("I")->alphaHitThreshold, 0.0f);
    s.Step();
    EXPECT_FLOAT_EQ(s.Get<Image>("I")->alphaHitThreshold, 0.1f);
}

// ---- UIDragObject ----

void Drag(HeadlessScene& s, Vec2 from, Vec2 to) {
    s.PointerDown(from);
    s.Step();
    s.GetEngine().GetInput().PushPointer({PointerEvent::Type::Move, to});
    s.Step();
}

// A clamped drag is held at the bound while the other axis follows.
TEST(UIDragObject, AClampedDragHoldsTheBound) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "D", "size": [100, 100], "components": [{"type": "BoxTrigger"},
            {"type": "UIDragObject", "isClamped": true, "clampType": "X", "Min_X": -50, "Max_X": 150}]}]}]})"));
    // The range applies to x alone: 400 is cut to 150 while y follows to 220. The next move goes
    // past the other end, where -300 becomes -50.
    Drag(s, {0, 0}, {400, 220});
    EXPECT_EQ(s.Find("Canvas/D")->LocalPosition(), (Vec3{150, 220, 0}));
    s.GetEngine().GetInput().PushPointer({PointerEvent::Type::Move, {-300, -10}});
    s.Step();
    EXPECT_EQ(s.Find("Canvas/D")->LocalPosition(), (Vec3{-50, -10, 0}));
    s.PointerUp({-300, -10});
    s.Step();
    s.GetEngine().GetInput().PushPointer({PointerEvent::Type::Move, {0, 300}});
    s.Step();
    EXPECT_EQ(s.Find("Canvas/D")->LocalPosition(), (Vec3{-50, -10, 0})) << "released, it stays";
}

// An offset drag keeps the object beside the pointer at its depth.
TEST(UIDragObject, AnOffsetDragKeepsTheOffset) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
        {"name": "D", "position": [0, 0, 3], "size": [1, 1], "components": [{"type": "BoxTrigger"},
            {"type": "UIDragObject", "UseOffset": true, "offset": [1, 2]}]}]})"));
    // The pointer at (200, -100) is world (2, -1), and adding the offset (1, 2) gives (3, 1). The
    // offset is measured from the pointer, so it makes no difference that the press was slightly
    // off the object's centre.
    Drag(s, {10, 10}, {200, -100});
    const Vec3 p = s.Find("D")->Position();
    EXPECT_FLOAT_EQ(p.x, 3.0f) << "the pointer is at world (2, -1): one unit right of it";
    EXPECT_FLOAT_EQ(p.y, 1.0f) << "and two above";
    // A pointer position has no depth, so the object must keep the z it had.
    EXPECT_EQ(p.z, 3.0f);
}

// A disabled collider or another objects collide does not drag.
TEST(UIDragObject, OnlyItsOwnLiveColliderDrags) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "D", "size": [100, 100], "components": [{"type": "BoxTrigger"}, {"type": "UIDragObject"}]},
        {"name": "Other", "position": [300, 0], "size": [100, 100], "components": [{"type": "BoxTrigger"}]}]}]})"));
    // This press hits Other, whose box spans x from 250 to 350, while D reaches only to 50. D must
    // not follow a drag that began elsewhere.
    Drag(s, {300, 0}, {100, 100});
    EXPECT_EQ(s.Find("Canvas/D")->LocalPosition(), (Vec3{0, 0, 0}));
    s.PointerUp({100, 100});
    Drag(s, {0, 0}, {20, 20});
    // The collider is checked during the drag too, not just at the press: the move to (90, 90) is
    // ignored although the pointer is still down.
    s.Get<BoxTrigger>("Canvas/D")->SetEnabled(false);
    s.GetEngine().GetInput().PushPointer({PointerEvent::Type::Move, {90, 90}});
    s.Step();
    EXPECT_EQ(s.Find("Canvas/D")->LocalPosition(), (Vec3{20, 20, 0})) << "switched off mid-drag, it stays";
}

// ---- UITextTypeWriter and RealTime ----

std::string TypedScene(const std::string& text) {
    // text goes into the JSON as it is, so it must not contain a quote or a backslash.
    return R"({"objects": [{"name": "T", "components": [{"type": "Text", "text": ")" + text +
           R"("}, {"type": "UITextTypeWriter"}]}]})";
}

std::string Shown(HeadlessScene& s) {
    return s.Get<Text>("T")->Value();
}

// Types one character at once then one every twelve hundredths.
TEST(UITextTypeWriter, TypesOneCharacterAtATime) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(TypedScene("abc")));
    s.Step();
    EXPECT_EQ(Shown(s), "a") << "the first at once";
    EXPECT_EQ(s.Get<UITextTypeWriter>("T")->story, "abc");
    s.RunSeconds(0.11);
    EXPECT_EQ(Shown(s), "a");
    // 0.13 s after the first character, just past the 0.12 s wait. The next check, at 0.25 s, is
    // just past the second wait at 0.24 s.
    s.RunSeconds(0.02);
    EXPECT_EQ(Shown(s), "ab");
    s.RunSeconds(0.12);
    EXPECT_EQ(Shown(s), "abc");
    // The wait follows each character, the last one included, so the sequence ends about 0.36 s
    // after the first frame although the text is complete at 0.24 s.
    EXPECT_EQ(s.Get<UITextTypeWriter>("T")->RunningSequences(), 1u) << "the wait after the last one";
    s.RunSeconds(0.12);
    EXPECT_EQ(s.Get<UITextTypeWriter>("T")->RunningSequences(), 0u);
    EXPECT_EQ(Shown(s), "abc");
}

// A frame drawn between showing and the first frame shows the first character only.
TEST(UITextTypeWriter, AFrameBeforeTheFirstShowsOneCharacter) {
    // A panel opened by a scheduled call is drawn in that frame, before the typewriter's first-frame step.
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [{"name": "T", "active": false, "components": [
        {"type": "Text", "text": "abc"}, {"type": "UITextTypeWriter"}]}]})"));
    s.Step();
    ASSERT_EQ(Shown(s), "abc") << "hidden, untouched";
    s.Find("T")->SetActive(true);
    EXPECT_EQ(Shown(s), "a") << "what a frame drawn now shows";
    s.Find("T")->SetActive(false);
    // The text reads "a" at this moment. Taking that as the story would lose the rest, which is
    // why the story is compared with "abc" below.
    s.Find("T")->SetActive(true);
    EXPECT_EQ(Shown(s), "a") << "shown again before its first frame";
    s.Step();
    EXPECT_EQ(Shown(s), "a");
    EXPECT_EQ(s.Get<UITextTypeWriter>("T")->story, "abc");
    s.RunSeconds(0.11);
    EXPECT_EQ(Shown(s), "a") << "the second waits 0.12 s from the first frame";
    s.RunSeconds(0.02);
    EXPECT_EQ(Shown(s), "ab");
    s.RunSeconds(0.12);
    EXPECT_EQ(Shown(s), "abc");
}

TEST(UITextTypeWriter, TypesWhatWasWrittenAfterItWasShown) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [{"name": "T", "active": false, "components": [
        {"type": "Text", "text": ""}, {"type": "UITextTypeWriter"}]}]})"));
    s.Find("T")->SetActive(true);
    // The text was empty when shown, so the story has to be taken again in the first frame to pick
    // up what was written since.
    s.Get<Text>("T")->SetText("xyz");
    s.Step();
    EXPECT_EQ(Shown(s), "x");
    EXPECT_EQ(s.Get<UITextTypeWriter>("T")->story, "xyz");
    s.RunSeconds(0.25);
    EXPECT_EQ(Shown(s), "xyz");
}

TEST(UITextTypeWriter, AnEmptyTextTypesNothingAndEndsAtOnce) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(TypedScene("")));
    s.Step();
    EXPECT_EQ(Shown(s), "");
    // Without a character there is no wait either, so the sequence is over within its first frame.
    EXPECT_EQ(s.Get<UITextTypeWriter>("T")->RunningSequences(), 0u);
}

TEST(UITextTypeWriter, NeverSplitsACharacterOfSeveralBytes) {
    HeadlessScene s;
    // e-acute (2 bytes), a snowman (3 bytes), a snowflake emoji (4 bytes), then a plain x.
    ASSERT_TRUE(s.MustLoad(TypedScene("\xC3\xA9\xE2\x98\x83\xF0\x9F\x8C\xA8x")));
    // The last escape ends at x because that is no hexadecimal digit; a letter from a to f in its
    // place would be read as part of the escape.
    const std::vector<std::string> expected{"\xC3\xA9", "\xC3\xA9\xE2\x98\x83", "\xC3\xA9\xE2\x98\x83\xF0\x9F\x8C\xA8",
                                            "\xC3\xA9\xE2\x98\x83\xF0\x9F\x8C\xA8x"};
    s.Step();
    for (const std::string& want : expected) {
        // The check comes before the wait because the first character is already there after the
        // Step above. A split by bytes would show a partial sequence here.
        EXPECT_EQ(Shown(s), want);
        s.RunSeconds(0.12);
    }
}

TEST(UITextTypeWriter, AppendsToWhatTheTextShowsAtEachStep) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(TypedScene("ab")));
    s.Step();
    // What to type comes from the story, but it is added to the text as it now stands: the second
    // step puts b after x and does not restore the a.
    s.Get<Text>("T")->SetText("x");
    s.RunSeconds(0.125);
    EXPECT_EQ(Shown(s), "xb");
}

TEST(UITextTypeWriter, StopsWhilePausedAndRealTimeRunsOn) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(TypedScene("abc")));
    s.Step();
    Time::SetScale(0.0f);
    const double realBefore = RealTime::time();
    // A full second would be enough for the whole story if the 0.12 s waits ran on real time.
    s.RunSeconds(1.0);
    EXPECT_EQ(Shown(s), "a");
    EXPECT_NEAR(RealTime::time() - realBefore, 1.0, 0.02);
    EXPECT_FLOAT_EQ(RealTime::deltaTime(), kFrame);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    Time::SetScale(1.0f);
    // The paused second did not count towards the wait, so the second character needs its 0.12 s
    // of scaled time from here.
    s.RunSeconds(0.13);
    EXPECT_EQ(Shown(s), "ab");
}

} // namespace
} // namespace snow::test
