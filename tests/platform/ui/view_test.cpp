/*
 * Checks how positions pass between screen, world and canvas space, and what the pointer finds
 * there. The camera tests fix the scale: at orthographic size 6.4, a hundred screen or canvas
 * units make one world unit, and halving the size doubles the zoom. Draw spaces, frame views and
 * sprite bounds build on that scale. The later tests cover taking a component off a live object,
 * and how a pressed collider, the pictures over it and a button inside it share one pointer.
 */
#include <gtest/gtest.h>

#include "platform/physics/box_trigger.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/view.h"
#include "support/case_name.h"
#include "support/headless_scene.h"
#include "support/step_recorder.h"

namespace snow::test {
namespace {

// The world point has no z because the test compares x and y only.
struct CameraCase : NamedCase {
    Vec3 position;
    float size;
    Vec2 screen;
    Vec2 world;
};

class CameraMapping : public testing::TestWithParam<CameraCase> {};

// Screen and world are inverses.
TEST_P(CameraMapping, Inverses) {
    const CameraCase& c = GetParam();
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [{"name": "Cam", "components": [{"type": "Camera"}]}]})"));
    Camera* cam = s.Get<Camera>("Cam");
    cam->Object().SetPosition(c.position);
    cam->orthographicSize = c.size;
    // The two directions are tested apart: the way back starts from the expected world point, not
    // from this result, so equal and opposite errors cannot cancel out.
    const Vec3 w = cam->ScreenToWorld(c.screen);
    EXPECT_NEAR(w.x, c.world.x, 1e-4f);
    EXPECT_NEAR(w.y, c.world.y, 1e-4f);
    const Vec2 back = cam->WorldToScreen({c.world.x, c.world.y, 5.0f});
    // Screen values are 100 to 200 times larger than world values here, so the tolerance is wider
    // too.
    EXPECT_NEAR(back.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(back.y, c.screen.y, 1e-3f);
}

// The scale is 640 / size. At 6.4 that is 100 pixels a unit, so (360, -640) becomes (3.6, -6.4).
// At 3.2 it is 200, so with the camera at (1, 1) the point (200, 100) becomes (1 + 200/200, 1 +
// 100/200) = (2, 1.5).
INSTANTIATE_TEST_SUITE_P(
    , CameraMapping,
    testing::Values(
        CameraCase{"AtHomeAHundredUnitsAreOne", {0, 0, -10}, 6.4f, {360, -640}, {3.6f, -6.4f}},
        CameraCase{"MovedTheCentreIsTheCameraPosition", {2, -1, -10}, 6.4f, {0, 0}, {2, -1}},
        CameraCase{"HalfTheSizeIsTwiceTheZoom", {1, 1, -10}, 3.2f, {200, 100}, {2, 1.5f}}),
    CaseName{});

TEST(MainCamera, IsTheFirstActiveOneAndFollowsWhenItGoes) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "Off", "active": false, "components": [{"type": "Camera"}]},
        {"name": "A", "components": [{"type": "Camera"}]},
        {"name": "B", "components": [{"type": "Camera"}]}]})"));
    Engine& e = s.GetEngine();
    // Off is listed first but is inactive, so the choice falls on A.
    EXPECT_EQ(e.MainCamera(), s.Get<Camera>("A"));
    s.Find("A")->SetActive(false);
    // No Step runs between the change and the question, so the main camera must be right at once
    // and not from the next frame on.
    EXPECT_EQ(e.MainCamera(), s.Get<Camera>("B"));
    s.GetScene().Destroy(s.Find("B"));
    // Off and A still exist but are inactive, so no camera is left to choose and callers must cope
    // with null.
    EXPECT_EQ(e.MainCamera(), nullptr);
}

TEST(DrawSpaces, FollowTheNearestCanvasAndItsMode) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "Loose"},
        {"name": "Screen", "components": [{"type": "Canvas"}], "children": [
            {"name": "Inner", "components": [{"type": "Canvas", "renderMode": "WorldSpace"}], "children": [
                {"name": "Deep"}]},
            {"name": "Near"}]}]})"));
    EXPECT_EQ(SpaceOf(*s.Find("Loose")), DrawSpace::World);
    // The second argument is the answer for an object with no canvas above it; the call before
    // shows that it is World when left out.
    EXPECT_EQ(SpaceOf(*s.Find("Loose"), DrawSpace::ScreenCanvas), DrawSpace::ScreenCanvas);
    EXPECT_EQ(SpaceOf(*s.Find("Screen/Near")), DrawSpace::ScreenCanvas);
    // Both Inner and Screen are above Deep; the nearer one decides, and its mode is WorldSpace.
    EXPECT_EQ(SpaceOf(*s.Find("Screen/Inner/Deep")), DrawSpace::WorldCanvas);
    s.Get<Canvas>("Screen/Inner")->SetEnabled(false);
    EXPECT_EQ(SpaceOf(*s.Find("Screen/Inner/Deep")), DrawSpace::ScreenCanvas)
        << "a switched-off canvas counts for nothing";
}

// A world canvas at the home camera is seen exactly as a screen canvas.
TEST(FrameViews, WorldCanvasAtHomeIsScreenLike) {
    HeadlessScene s;
    ASSERT_TRUE(
        s.MustLoad(R"({"objects": [{"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera"}]}]})"));
    Camera* cam = s.Get<Camera>("Cam");
    // The centre, a corner and a point with fractions. The comparison is exact, without a
    // tolerance, so the world canvas must come out at a scale of precisely 1.
    for (Vec2 p : {Vec2{0, 0}, Vec2{-360, 640}, Vec2{123.5f, -77.25f}}) {
        const FrameViews home = FrameViews::Through(cam);
        EXPECT_EQ(home.worldCanvas.ToScreen(p), home.screenCanvas.ToScreen(p));
        EXPECT_EQ(home.worldCanvas.scale, 1.0f);
    }
    // From here the zoom is 640 / 3.2 = 200 pixels a world unit and the view is centred on x 1.
    // Canvas x 150 is world 1.5, which lands at (1.5 - 1) * 200 = 100.
    cam->Object().SetPosition({1, 0, -10});
    cam->orthographicSize = 3.2f;
    const FrameViews zoomed = FrameViews::Through(cam);
    EXPECT_EQ(zoomed.screenCanvas.ToScreen({50, 50}), (Vec2{50, 50})) << "screen space ignores the camera";
    EXPECT_EQ(zoomed.worldCanvas.ToScreen({100, 0}), (Vec2{0, 0})) << "canvas x 100 is world x 1, under the camera";
    EXPECT_EQ(zoomed.worldCanvas.ToScreen({150, 0}), (Vec2{100, 0})) << "twice the zoom doubles distances";
    EXPECT_EQ(zoomed.world.ToScreen({1.5f, 0}), (Vec2{100, 0}));
    // The view centre moves to 1 + 0.5 = 1.5, so world x 1.5 now lands at 0. The views are built
    // anew, since the earlier ones were made before the offset was set.
    cam->viewOffset = {0.5f, 0};
    EXPECT_EQ(FrameViews::Through(cam).world.ToScreen({1.5f, 0}), (Vec2{0, 0})) << "the offset moves the view only";
    EXPECT_EQ(cam->Object().Position().x, 1.0f);
}

// Are in world units wherever the sprite sits.
TEST(SpriteRendererBounds, AreInWorldUnits) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"assets": {"sprites": []}, "objects": [
        {"name": "World", "position": [1, 2, 0], "scale": [2, 1, 1], "components": [{"type": "SpriteRenderer"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Ui", "position": [-300, 100], "scale": [1, 0.5, 1], "components": [{"type": "SpriteRenderer"}]}]}]})"));
    // 200 by 100 pixels are 2 by 1 world units.
    const Sprite pic = s.GetEngine().GetAssets().AddSprite("pic", {200, 100});
    s.Get<SpriteRenderer>("World")->sprite = pic;
    s.Get<SpriteRenderer>("Canvas/Ui")->sprite = pic;
    // SpriteSize leaves the object's scale out: it stays 2 wide, while Bounds below doubles it to
    // 4 through the x scale of 2.
    EXPECT_EQ(s.Get<SpriteRenderer>("World")->SpriteSize(), (Vec2{2, 1}));
    const Rect w = s.Get<SpriteRenderer>("World")->Bounds();
    EXPECT_FLOAT_EQ(w.cx, 1.0f);
    EXPECT_FLOAT_EQ(w.cy, 2.0f);
    EXPECT_FLOAT_EQ(w.w, 4.0f);
    EXPECT_FLOAT_EQ(w.h, 1.0f);
    // Under a canvas the position is in canvas units, so (-300, 100) becomes (-3, 1). The height
    // is 1 * 0.5 = 0.5.
    const Rect u = s.Get<SpriteRenderer>("Canvas/Ui")->Bounds();
    EXPECT_FLOAT_EQ(u.cx, -3.0f);
    EXPECT_FLOAT_EQ(u.cy, 1.0f);
    EXPECT_FLOAT_EQ(u.w, 2.0f);
    EXPECT_FLOAT_EQ(u.h, 0.5f);
}

// Runs the steps leaves the object and gives the last slot back.
TEST(DestroyComponent, LeavesTheObjectFreesTheSlot) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [{"name": "O", "components": [
        {"type": "BoxTrigger"}, {"type": "StepRecorder", "label": "R"}]}]})"));
    // The first frame has to run so that "first" is in the log before the component is destroyed.
    s.Step();
    SceneObject* o = s.Find("O");
    auto* recorder = o->GetComponent<StepRecorder>();
    Ref<StepRecorder> ref = recorder;
    recorder->ScheduleCall("Ping", 0.1f);
    s.GetScene().DestroyComponent(recorder);
    // No Step has run since the call, so "disable" and "destroy" must happen inside
    // DestroyComponent itself. The raw recorder pointer must not be used from here on; the Ref
    // turns null instead.
    EXPECT_EQ(StepRecorder::StepsOf("R"),
              (std::vector<std::string>{"create", "enable", "first", "disable", "destroy"}));
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(o->GetComponent<StepRecorder>(), nullptr);
    s.Step(12);
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 0) << "its pending calls went with it";
    // The recorder was second, behind the BoxTrigger, so its slot is the trailing one that can be
    // dropped.
    EXPECT_EQ(o->Components().size(), 1u) << "the trailing slot is given back after the frame";
    EXPECT_NE(o->GetComponent<BoxTrigger>(), nullptr);
    // The BoxTrigger goes and an unlabelled recorder is added before the next frame, so the object
    // dies with one component already destroyed and one alive. The new recorder logs under the
    // object's name, O.
    s.GetScene().DestroyComponent(o->GetComponent<BoxTrigger>());
    o->AddComponent<StepRecorder>();
    s.Step();
    s.GetScene().Destroy(o);
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("O:destroy"), 1) << "the object's destroy pass skips what is gone already";
}

/// A draggable box with a button inside it over a full-screen background, and a panel that covers the box's right
/// end.
constexpr const char* kColliders = R"({"objects": [
    {"name": "R", "components": [{"type": "StepRecorder"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Back", "size": [720, 1280], "components": [{"type": "Image"}]},
        {"name": "Box", "position": [0, 0], "size": [400, 200], "components": [{"type": "BoxTrigger"}], "children": [
            {"name": "Inner", "position": [-100, 0], "size": [100, 100], "components": [
                {"type": "Image"}, {"type": "Button", "onClick": [{"target": "R", "handler": "Ping"}]}]}]},
        {"name": "Panel", "position": [150, 0], "size": [100, 200], "components": [{"type": "Image"}]}]}]})";

// A press holds the collider under it until release.
TEST(PointerColliders, APressHoldsItsCollider) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kColliders));
    UiInput& ui = s.GetEngine().GetUi();
    auto* box = s.Get<BoxTrigger>("Canvas/Box");
    // (50, 50) is inside Box, which spans x -200 to 200 and y -100 to 100, but clear of both Inner
    // and Panel.
    s.PointerDown({50, 50});
    s.Step();
    EXPECT_EQ(ui.HeldCollider(), box);
    // The new point is outside Box, so a collider looked up afresh in each frame would be lost
    // here.
    s.GetEngine().GetInput().PushPointer({PointerEvent::Type::Move, {300, -300}});
    s.Step();
    EXPECT_EQ(ui.HeldCollider(), box) << "held even when the pointer leaves it";
    EXPECT_EQ(ui.PointerPosition(), (Vec2{300, -300}));
    s.PointerUp({300, -300});
    s.Step();
    EXPECT_EQ(ui.HeldCollider(), nullptr);
}

// A raycast target outside the collider covers it.
TEST(PointerColliders, ARaycastTargetOutsideCovers) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kColliders));
    // Box reaches to x 200 and Panel spans 100 to 200, so both contain x 170.
    EXPECT_EQ(s.GetEngine().GetUi().ColliderAt({170, 0}), nullptr) << "the panel lies over the box there";
    EXPECT_EQ(s.GetEngine().GetUi().ColliderAt({-100, 0}), s.Get<BoxTrigger>("Canvas/Box"))
        << "its own button does not cover it";
    EXPECT_EQ(s.GetEngine().GetUi().ColliderAt({50, 50}), s.Get<BoxTrigger>("Canvas/Box"))
        << "the background drawn behind it does not either";
    s.Get<BoxTrigger>("Canvas/Box")->SetEnabled(false);
    // Neither Inner nor Panel contains (0, 50), so the null comes from the switched-off trigger.
    EXPECT_EQ(s.GetEngine().GetUi().ColliderAt({0, 50}), nullptr);
}

struct DragCase : NamedCase {
    // The pointer is moved here while held and is then released at the same point.
    Vec2 release;
    int clicks;
};

class DragOverButton : public testing::TestWithParam<DragCase> {};

// Clicks only when the pointer stayed put.
TEST_P(DragOverButton, ClicksOnlyIfStill) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kColliders));
    s.PointerDown({-100, 0});
    s.Step();
    // The move is delivered in a frame of its own, before the release arrives.
    s.GetEngine().GetInput().PushPointer({PointerEvent::Type::Move, GetParam().release});
    s.Step();
    s.PointerUp(GetParam().release);
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), GetParam().clicks);
}

// Inner spans x -150 to -50, so both releases are still on the button and only the distance
// decides: about 7 units from (-100, 0) still clicks, 30 units does not.
INSTANTIATE_TEST_SUITE_P(, DragOverButton,
                         testing::Values(DragCase{"AWobbleIsStillATap", {-95, 5}, 1},
                                         DragCase{"ADragIsNot", {-70, 0}, 0}),
                         CaseName{});

} // namespace
} // namespace snow::test
