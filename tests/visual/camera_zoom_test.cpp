/*
 * Checks the camera's glide to a target and back home, frame by frame, on a scene with one camera
 * and two nested canvases. Each test starts a move through ExtensionMethods, steps the headless
 * scene, and then reads the camera, the CameraZoom component on the same object and the captured
 * log. The zoom's inner progress is read by field name through FloatField, so renaming "t",
 * "pos_t" or "init_ortho" breaks these tests.
 */
#include <gtest/gtest.h>

#include "platform/diagnostics/log.h"
#include "platform/ui/ui.h"
#include "support/headless_scene.h"
#include "visual/camera_zoom.h"
#include "visual/extension_methods.h"
#include "visual/reflected_field.h"

namespace snow::test {
namespace {

void ExpectAt(Vec3 p, Vec3 want) {
    // Arrival counts from a hundred-thousandth of a unit.
    EXPECT_NEAR(p.x, want.x, 1e-5f);
    EXPECT_NEAR(p.y, want.y, 1e-5f);
    // Depth is compared exactly because a zoom keeps the camera's own z and never glides along it.
    EXPECT_EQ(p.z, want.z);
}

/// A camera at (0, 0, -10) with the home size, and a screen canvas.
constexpr const char* kCamera = R"({"objects": [
    {"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Ui", "components": [{"type": "Canvas"}], "children": [{"name": "Inner", "components": [{"type": "Canvas"}]}]}]})";

class Zoom : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(s.MustLoad(kCamera)); }
    Camera& Cam() { return *s.Get<Camera>("Cam"); }
    CameraZoom* Zoomer() { return s.Get<CameraZoom>("Cam"); }
    // Looks the object up on each call, so it gives the position after the latest step.
    Vec3 Pos() { return s.Find("Cam")->Position(); }

    HeadlessScene s;
    LogCapture log;
};

// Glides to the target in one and a quarter seconds and rests there.
TEST_F(Zoom, GlidesToTheTargetAndRests) {
    // The target's z of 5 differs from the camera's -10 on purpose, to show that it is ignored.
    ExtensionMethods::ZoomIn(Cam(), {2, 1, 5}, 3.2f);
    ASSERT_NE(Zoomer(), nullptr);
    EXPECT_EQ(Zoomer()->toPosition.z, -10.0f) << "the target is always on the camera's plane";
    EXPECT_EQ(s.Get<Canvas>("Ui")->renderMode, CanvasRenderMode::WorldSpace);
    EXPECT_EQ(s.Get<Canvas>("Ui/Inner")->renderMode, CanvasRenderMode::WorldSpace);
    s.RunSeconds(0.625);
    EXPECT_NEAR(Pos().x, 1.0f, 0.03f) << "half way in half the time";
    EXPECT_NEAR(Cam().orthographicSize, 4.8f, 0.05f);
    // Together 1.325 seconds, a little past the 1.25 the move takes, so the camera has arrived and
    // is resting.
    s.RunSeconds(0.7);
    ExpectAt(Pos(), {2, 1, -10});
    EXPECT_NEAR(Cam().orthographicSize, 3.2f, 1e-5f);
    const int moving = log.CountContaining("++++++++++");
    // 1.25 seconds at 60 frames a second is 75 frames, with one moving line in each.
    EXPECT_GE(moving, 75);
    // Emptied so that the counts below cover just the next three frames.
    log.lines.clear();
    s.Step(3);
    EXPECT_EQ(log.CountContaining("***********"), 3) << "one resting line a frame";
    EXPECT_EQ(log.CountContaining("++++++++++"), 0);
    EXPECT_EQ(log.Count(LogLevel::Info), 3) << "at information level, out of a player's terminal";
    EXPECT_EQ(FloatField(*Zoomer(), "init_ortho"), Cam().orthographicSize) << "the rest values are recorded again";
    EXPECT_FLOAT_EQ(FloatField(*Zoomer(), "t"), 0.0f);
}

TEST_F(Zoom, TheFirstMoveStartsFromWhereTheCameraStands) {
    s.Find("Cam")->SetPosition({3, -2, -10});
    ExtensionMethods::ZoomIn(Cam(), {0, 0, 0}, 6.4f);
    // The first frame writes the start position and only then advances, so movement shows from the
    // second frame on.
    s.Step();
    EXPECT_EQ(Pos(), (Vec3{3, -2, -10})) << "not from the origin";
    s.Step();
    EXPECT_LT(Pos().x, 3.0f);
    // One frame is 1/75 of the move, about 0.04 of the 3 units, so x should be near 2.96; a jump
    // would fall below 2.9.
    EXPECT_GT(Pos().x, 2.9f);
}

TEST_F(Zoom, GoesHomeAndRemovesItself) {
    ExtensionMethods::ZoomIn(Cam(), {2, 1, 0}, 3.2f);
    s.RunSeconds(1.5);
    ExtensionMethods::ZoomOut(Cam());
    s.RunSeconds(0.625);
    EXPECT_NEAR(Pos().x, 1.0f, 0.03f);
    s.RunSeconds(0.7);
    ExpectAt(Pos(), {0, 0, -10});
    EXPECT_NEAR(Cam().orthographicSize, kHomeOrthographicSize, 1e-5f);
    EXPECT_EQ(Zoomer(), nullptr);
    EXPECT_EQ(s.Find("Cam")->Components().size(), 1u) << "only the camera is left";
    EXPECT_EQ(s.Get<Canvas>("Ui")->renderMode, CanvasRenderMode::WorldSpace) << "never set back";
    // The earlier zoom has removed itself, so this one has to add a new component and start from
    // home again.
    ExtensionMethods::ZoomIn(Cam(), {-1, 0, 0}, 3.2f);
    s.RunSeconds(1.3);
    ExpectAt(Pos(), {-1, 0, -10});
}

// A zoom out during a zoom in restarts the size but not the position.
TEST_F(Zoom, ZoomOutMidZoomInRestartsSize) {
    ExtensionMethods::ZoomIn(Cam(), {2, 0, 0}, 3.2f);
    s.RunSeconds(0.5);
    const float posT = FloatField(*Zoomer(), "pos_t");
    // Half a second is about 0.4 of the move; the bound makes sure there is real progress to keep.
    ASSERT_GT(posT, 0.3f);
    ExtensionMethods::ZoomOut(Cam());
    EXPECT_FLOAT_EQ(FloatField(*Zoomer(), "t"), 0.0f);
    EXPECT_FLOAT_EQ(FloatField(*Zoomer(), "pos_t"), posT);
    s.Step();
    // From the last rest position (home) towards home at the same parameter: straight home.
    EXPECT_EQ(Pos(), (Vec3{0, 0, -10}));
    EXPECT_FLOAT_EQ(Cam().orthographicSize, kHomeOrthographicSize) << "the size starts again from the move's start";
    // Position and size are both home already, so the zoom ends here and does not run for another
    // 1.25 seconds.
    s.Step();
    EXPECT_EQ(Zoomer(), nullptr);
}

TEST_F(Zoom, AZoomAddedWithoutZoomInIsHomeAtOnceAndGoes) {
    // With no target set, the zoom has nowhere to go but home, where the camera already stands:
    // one resting line, then it is gone.
    s.Find("Cam")->AddComponent<CameraZoom>();
    s.Step();
    EXPECT_EQ(Zoomer(), nullptr);
    EXPECT_EQ(log.CountContaining("***********"), 1);
}

TEST_F(Zoom, ZoomInAgainKeepsTheFirstHome) {
    ExtensionMethods::ZoomIn(Cam(), {2, 0, 0}, 3.2f);
    s.RunSeconds(1.5);
    ExtensionMethods::ZoomIn(Cam(), {-2, 0, 0}, 2.0f);
    s.RunSeconds(1.5);
    ExpectAt(Pos(), {-2, 0, -10});
    // The second move starts at (2, 0), but home must stay the place before the first one, or a
    // later zoom out would end in the wrong spot.
    EXPECT_EQ(Zoomer()->initialPos, (Vec3{0, 0, -10}));
    EXPECT_FLOAT_EQ(Zoomer()->initialvalue, kHomeOrthographicSize);
}

TEST_F(Zoom, PausedTimeHoldsTheMove) {
    ExtensionMethods::ZoomIn(Cam(), {2, 0, 0}, 3.2f);
    s.RunSeconds(0.3);
    Time::SetScale(0.0f);
    s.Step(); // the position written this frame is the one the last running frame stepped to
    const Vec3 before = Pos();
    // RunSeconds counts real time, so frames go on running while scaled time stands still.
    s.RunSeconds(1.0);
    EXPECT_EQ(Pos(), before);
}

TEST_F(Zoom, ZoomOutWithoutAZoomIsOneErrorLine) {
    ExtensionMethods::ZoomOut(Cam());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(Pos(), (Vec3{0, 0, -10}));
}

} // namespace
} // namespace snow::test
