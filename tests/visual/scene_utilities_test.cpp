/*
 * Checks small sprite and camera components by loading a short JSON scene, advancing frames and
 * reading back what the image, sprite, transform or camera then holds. Timed behaviour is sampled
 * a little past the moment it is due, so that frame rounding does not decide the result. The
 * camera tests share one concern: whatever a shake or a close-up changes on the camera or the
 * canvases has to be given back, also when the component is destroyed halfway. Pointer and canvas
 * positions are in units of a hundredth of a world unit.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/physics/box_trigger.h"
#include "platform/ui/ui.h"
#include "support/headless_scene.h"
#include "support/step_recorder.h"
#include "visual/camera_focus.h"
#include "visual/camera_shake.h"
#include "visual/camera_zoom.h"
#include "visual/sprite_animator.h"
#include "visual/sprite_button.h"
#include "visual/start_position.h"

namespace snow::test {
namespace {

// ---- SpriteAnimator ----

class Animator : public testing::Test {
protected:
    // fields is pasted after the frame rate inside the component's JSON, so it must be empty or
    // begin with a comma. The frames are created and assigned in code, and Play comes after them
    // so that it starts with a filled list.
    void Load(const std::string& fields) {
        ASSERT_TRUE(s.MustLoad(R"({"objects": [{"name": "A", "components": [{"type": "Image"},
            {"type": "SpriteAnimator", "frameRate": 10)" +
                               fields + "}]}]}"));
        for (const char* name : {"f0", "f1", "f2"}) {
            frames.push_back(s.GetEngine().GetAssets().AddSprite(name, {10, 10}));
        }
        s.Get<SpriteAnimator>("A")->frames = frames;
        s.Get<SpriteAnimator>("A")->Play();
    }
    Sprite Shown() { return s.Get<Image>("A")->sprite; }
    HeadlessScene s;
    std::vector<Sprite> frames;
};

TEST_F(Animator, LoopsThroughTheFramesAtItsRate) {
    Load("");
    EXPECT_EQ(Shown(), frames[0]);
    // At 10 frames a second a frame lasts 0.1 s. The extra 0.005 s keeps the checks, at 0.105,
    // 0.205 and 0.305 s, just behind each change.
    s.RunSeconds(0.105);
    EXPECT_EQ(Shown(), frames[1]);
    s.RunSeconds(0.1);
    EXPECT_EQ(Shown(), frames[2]);
    s.RunSeconds(0.1);
    EXPECT_EQ(Shown(), frames[0]) << "round again";
}

TEST_F(Animator, OnceStopsOnTheLastFrame) {
    Load(R"(, "loop": false)");
    // Three frames take 0.3 s, so after 1 s a looping animation would have come round several
    // times.
    s.RunSeconds(1.0);
    EXPECT_EQ(Shown(), frames[2]);
    EXPECT_FALSE(s.Get<SpriteAnimator>("A")->IsPlaying());
}

// The two runs differ in useRealTime alone. Each uses a scene of its own, t, and leaves the
// fixture's scene unloaded.
TEST_F(Animator, ScaledTimeHoldsItRealTimeDoesNot) {
    for (bool real : {false, true}) {
        HeadlessScene t;
        ASSERT_TRUE(t.MustLoad(std::string(R"({"objects": [{"name": "A", "components": [{"type": "Image"},
            {"type": "SpriteAnimator", "frameRate": 10, "useRealTime": )") +
                               (real ? "true" : "false") + "}]}]}"));
        auto* animator = t.Get<SpriteAnimator>("A");
        animator->frames = {t.GetEngine().GetAssets().AddSprite("a", {1, 1}),
                            t.GetEngine().GetAssets().AddSprite("b", {1, 1})};
        animator->Play();
        Time::SetScale(0.0f);
        // 0.15 s is one and a half frame times: an animator on real time has moved on once, to
        // index 1, and one on scaled time is still at 0.
        t.RunSeconds(0.15);
        EXPECT_EQ(animator->FrameIndex(), real ? 1 : 0) << (real ? "real time" : "scaled time");
    }
}

// ---- SpriteButton ----

constexpr const char* kSpriteButton = R"({"objects": [
    {"name": "R", "components": [{"type": "StepRecorder"}]},
    {"name": "B", "size": [1, 1], "components": [
        {"type": "SpriteRenderer", "color": "#ffffff"}, {"type": "BoxTrigger"},
        {"type": "SpriteButton", "pressedColor": "#808080", "onClick": [{"target": "R", "handler": "Ping"}]}]}]})";

TEST(SpriteButton, ShowsThePressAndClicksOnAReleaseOverIt) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kSpriteButton));
    const Sprite pressed = s.GetEngine().GetAssets().AddSprite("down", {100, 100});
    // The pressed picture is set in code while the renderer has no sprite of its own. That is why
    // the last check expects none: the release must restore what was there, even if that was
    // nothing.
    s.Get<SpriteButton>("B")->pressedSprite = pressed;
    s.Step();
    s.PointerDown({10, 10}); // world (0.1, 0.1), inside the unit box around the origin
    s.Step();
    EXPECT_TRUE(s.Get<SpriteButton>("B")->IsPressed());
    EXPECT_EQ(s.Get<SpriteRenderer>("B")->color, (Color{128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f}));
    EXPECT_EQ(s.Get<SpriteRenderer>("B")->sprite, pressed);
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 0);
    // The release is at world (0.2, -0.2), another point than the press but still within half a
    // unit of the centre, so it counts as a click.
    s.PointerUp({20, -20});
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 1);
    EXPECT_FALSE(s.Get<SpriteButton>("B")->IsPressed());
    EXPECT_EQ(s.Get<SpriteRenderer>("B")->color, (Color{1, 1, 1, 1}));
    EXPECT_TRUE(s.Get<SpriteRenderer>("B")->sprite.IsNone()) << "its own sprite back";
}

// A release elsewhere or when not interactable does not click.
TEST(SpriteButton, AStrayReleaseDoesNotClick) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kSpriteButton));
    s.Step();
    s.PointerDown({10, 10});
    s.Step();
    // World (3, 3) is far outside the unit box, so this press ends without a click.
    s.PointerUp({300, 300});
    s.Step();
    s.Get<SpriteButton>("B")->interactable = false;
    // This tap does land on the button, so interactable is the one thing that can stop it. The
    // single count at the end covers both halves of the test.
    s.Tap({0, 0});
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 0);
}

// ---- StartPosition ----

TEST(StartPosition, PutsTheObjectInPlaceEachTimeItIsShown) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [{"name": "P", "position": [5, 5, 0], "children": [
        {"name": "O", "components": [{"type": "StartPosition", "position": [1, 2, 0]}]}]}]})"));
    // No frame has run yet: the position is already in place once the scene is loaded.
    SceneObject& o = *s.Find("P/O");
    EXPECT_EQ(o.LocalPosition(), (Vec3{1, 2, 0}));
    o.SetLocalPosition({9, 9, 0});
    o.SetActive(false);
    // Hiding and showing again applies the position anew and discards the (9, 9, 0) set in
    // between.
    o.SetActive(true);
    EXPECT_EQ(o.LocalPosition(), (Vec3{1, 2, 0}));
    s.Get<StartPosition>("P/O")->local = false;
    // With local off the same numbers mean world space. Under a parent at (5, 5, 0) the object
    // then sits at local (-4, -3, 0).
    s.Get<StartPosition>("P/O")->Apply();
    EXPECT_EQ(o.Position(), (Vec3{1, 2, 0}));
}

// ---- CameraShake ----

TEST(CameraShake, FadesAndPutsTheCameraBack) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "Cam", "position": [1, 2, -10], "components": [{"type": "Camera", "viewOffset": [0.5, 0]}]},
        {"name": "Hit", "active": false, "components": [{"type": "CameraShake", "amplitude": 0.2, "duration": 0.3}]}]})"));
    Camera* cam = s.Get<Camera>("Cam");
    // The shake starts when its object is shown, so the frames counted below begin with it.
    s.Find("Hit")->SetActive(true);
    float early = 0.0f;
    float late = 0.0f;
    for (int f = 0; f < 15; ++f) {
        s.Step();
        // The camera's own offset of 0.5 is subtracted, which leaves the shake's share alone.
        const float moved = std::hypot(cam->viewOffset.x - 0.5f, cam->viewOffset.y);
        // The limit lets both axes reach the amplitude of 0.2 together: the diagonal is 0.2 *
        // 1.414, about 0.283.
        EXPECT_LE(moved, 0.2f * std::sqrt(2.0f) + 1e-5f);
        (f < 5 ? early : late) = std::max(f < 5 ? early : late, moved);
    }
    EXPECT_GT(early, 0.05f);
    EXPECT_LT(late, early) << "it fades";
    // The 15 frames cover about 0.25 s of the 0.3 s shake, and this takes it past its end.
    s.RunSeconds(0.1);
    EXPECT_FALSE(s.Get<CameraShake>("Hit")->IsShaking());
    EXPECT_NEAR(cam->viewOffset.x, 0.5f, 1e-6f) << "another's offset is kept";
    EXPECT_NEAR(cam->viewOffset.y, 0.0f, 1e-6f);
    EXPECT_EQ(s.Find("Cam")->Position(), (Vec3{1, 2, -10})) << "the object itself never moved";
}

TEST(CameraShake, AShakeCutShortTakesItsShareBack) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "Cam", "components": [{"type": "Camera"}]},
        {"name": "Hit", "components": [{"type": "CameraShake", "duration": 5}]}]})"));
    s.Step(3);
    // Without this the check after the destruction would also pass for a shake that had not moved
    // the camera at all.
    ASSERT_NE(s.Get<Camera>("Cam")->viewOffset, (Vec2{0, 0}));
    s.GetScene().Destroy(s.Find("Hit"));
    // Nothing steps between the two lines, so the offset has to be taken back within Destroy
    // itself.
    EXPECT_EQ(s.Get<Camera>("Cam")->viewOffset, (Vec2{0, 0}));
}

// ---- CameraFocus ----

TEST(CameraFocus, ZoomsOntoTheTargetAndBack) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
        {"name": "World", "components": [{"type": "Canvas", "renderMode": "WorldSpace"}]},
        {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
            {"name": "Wreck", "position": [-200, -430]},
            {"name": "Focus", "active": false, "components": [
                {"type": "CameraFocus", "target": "Ui/Wreck", "size": 3.2, "hold": 0.25, "keepInView": false}]}]}]})"));
    // The canvas point (-200, -430) is world (-2, -4.3). keepInView is off in this scene because
    // that aim lies outside what the home view allows and would be pulled back.
    s.Find("Ui/Focus")->SetActive(true);
    s.RunSeconds(1.4);
    EXPECT_EQ(s.Get<Canvas>("Ui")->renderMode, CanvasRenderMode::WorldSpace) << "everything zooms";
    const Vec3 at = s.Find("Cam")->Position();
    EXPECT_NEAR(at.x, -2.0f, 1e-4f) << "canvas units are hundredths of a world unit";
    EXPECT_NEAR(at.y, -4.3f, 1e-4f);
    EXPECT_NEAR(s.Get<Camera>("Cam")->orthographicSize, 3.2f, 1e-4f);
    s.RunSeconds(1.8);
    EXPECT_NEAR(s.Find("Cam")->Position().x, 0.0f, 1e-4f);
    EXPECT_EQ(s.Get<CameraZoom>("Cam"), nullptr) << "home, the zoom removed itself";
    s.Step();
    EXPECT_EQ(s.Get<Canvas>("Ui")->renderMode, CanvasRenderMode::ScreenSpace) << "a later shake leaves it be";
    // This canvas was in world space before the close-up, so the way home must not turn it to
    // screen space along with the others.
    EXPECT_EQ(s.Get<Canvas>("World")->renderMode, CanvasRenderMode::WorldSpace);
}

TEST(CameraFocus, KeepsTheCloseUpInsideTheHomeView) {
    CameraFocus focus;
    focus.size = 3.2f; // half the home size: the aim may move 3.2 up or down and 1.8 sideways
    // The room is the home half-view less the close-up's: 6.4 - 3.2 = 3.2 up or down and 3.6 - 1.8
    // = 1.8 sideways. So -2 is held at -1.8 and -4.3 at -3.2, while (1, 2) below fits and passes
    // unchanged.
    const Vec2 held = focus.Aim({-2.0f, -4.3f});
    EXPECT_NEAR(held.x, -1.8f, 1e-5f);
    EXPECT_NEAR(held.y, -3.2f, 1e-5f);
    EXPECT_EQ(focus.Aim({1.0f, 2.0f}), (Vec2{1.0f, 2.0f}));
    focus.keepInView = false;
    EXPECT_EQ(focus.Aim({-2.0f, -4.3f}), (Vec2{-2.0f, -4.3f}));
}

TEST(CameraFocus, ADestroyedFocusStillSendsTheCameraHome) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
        {"name": "Hud", "components": [{"type": "Canvas"}]},
        {"name": "Focus", "position": [2, 0, 0], "components": [{"type": "CameraFocus", "hold": 10, "keepInView": false}]}]})"));
    // No target is given here, and the camera goes to x = 2, where the focus object itself stands.
    // The hold of 10 s means that the close-up would not end by itself during the test.
    s.RunSeconds(1.5);
    ASSERT_NEAR(s.Find("Cam")->Position().x, 2.0f, 1e-4f);
    s.GetScene().Destroy(s.Find("Focus"));
    s.Step();
    EXPECT_EQ(s.Get<Canvas>("Hud")->renderMode, CanvasRenderMode::ScreenSpace) << "back as the focus goes";
    s.RunSeconds(1.5);
    EXPECT_NEAR(s.Find("Cam")->Position().x, 0.0f, 1e-4f);
}

// What the close-up enlarges is what was on show when it began; what comes later is the player's screen.
constexpr const char* kCloseUpWithPanel = R"({"objects": [
    {"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Hud", "components": [{"type": "Canvas"}]},
    {"name": "Panel", "active": false, "components": [{"type": "Canvas", "sortingOrder": 20}]},
    {"name": "Focus", "active": false, "position": [2, 0, 0],
     "components": [{"type": "CameraFocus", "hold": 0.5, "keepInView": false}]}]})";

// A panel shown during the close up stays the screens at every moment.
TEST(CameraFocus, APanelInTheCloseUpStaysOnScreen) {
    struct Moment {
        const char* name;
        double shownAfter; ///< seconds after the focus began
    };
    // One time for each phase of the close-up, since a canvas shown while the camera moves in,
    // rests or moves out must be treated alike.
    for (const Moment m : {Moment{"moving in", 0.4}, Moment{"at rest", 1.6}, Moment{"moving out", 2.4}}) {
        HeadlessScene s;
        ASSERT_TRUE(s.MustLoad(kCloseUpWithPanel));
        s.Find("Focus")->SetActive(true);
        s.RunSeconds(m.shownAfter);
        // Guards the times above: with the zoom already over, the canvas checks would prove
        // nothing.
        ASSERT_NE(s.Get<CameraZoom>("Cam"), nullptr) << m.name << ": still zoomed";
        s.Find("Panel")->SetActive(true);
        EXPECT_EQ(s.Get<Canvas>("Panel")->renderMode, CanvasRenderMode::ScreenSpace) << m.name;
        EXPECT_EQ(s.Get<Canvas>("Hud")->renderMode, CanvasRenderMode::WorldSpace) << m.name << ": the run zooms";
        // The limit of 200 frames stops the loop if the zoom does not end; the check after it then
        // reports that. The canvas is also checked in the frame in which the zoom removes itself.
        for (int frame = 0; frame < 200 && s.Get<CameraZoom>("Cam"); ++frame) {
            s.Step();
            ASSERT_EQ(s.Get<Canvas>("Panel")->renderMode, CanvasRenderMode::ScreenSpace) << m.name << ", frame " << frame;
        }
        EXPECT_EQ(s.Get<CameraZoom>("Cam"), nullptr) << m.name << ": home in the end";
    }
}

TEST(CameraFocus, APopupCreatedDuringTheCloseUpIsNotTurnedByTheWayHome) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kCloseUpWithPanel));
    s.Find("Focus")->SetActive(true);
    s.RunSeconds(0.6);
    // Unlike the hidden panel of the test above, this canvas does not exist when the close-up
    // begins.
    auto* canvas = s.GetScene().CreateObject("Popup")->AddComponent<Canvas>();
    s.RunSeconds(1.5); // past the zoom out
    ASSERT_NE(s.Get<CameraZoom>("Cam"), nullptr) << "on its way home";
    EXPECT_EQ(canvas->renderMode, CanvasRenderMode::ScreenSpace);
}

TEST(CameraFocus, ADestroyedFocusPutsTheCameraHomeAtOnce) {
    // The screen of the close-up gave way (a new run, the title): the next one starts at home, not zoomed.
    for (const double after : {0.5, 1.6, 2.3}) {
        HeadlessScene s;
        ASSERT_TRUE(s.MustLoad(kCloseUpWithPanel));
        s.Find("Focus")->SetActive(true);
        s.RunSeconds(after);
        // Makes sure that the camera has left home, or the checks after the destruction would pass
        // without any reset.
        ASSERT_GT(s.Find("Cam")->Position().x, 0.1f) << after;
        s.GetScene().Destroy(s.Find("Focus"));
        // These checks come before the next frame, so camera and canvas must be reset during
        // Destroy and not by a later update.
        EXPECT_EQ(s.Find("Cam")->Position(), (Vec3{0, 0, -10})) << after;
        EXPECT_FLOAT_EQ(s.Get<Camera>("Cam")->orthographicSize, kHomeOrthographicSize) << after;
        EXPECT_EQ(s.Get<Canvas>("Hud")->renderMode, CanvasRenderMode::ScreenSpace) << after;
        // The zoom component is looked for only after a frame. The position is checked again as
        // well, so that a leftover update moving the camera would show.
        s.Step();
        EXPECT_EQ(s.Get<CameraZoom>("Cam"), nullptr) << after;
        EXPECT_EQ(s.Find("Cam")->Position(), (Vec3{0, 0, -10})) << after;
    }
}

} // namespace
} // namespace snow::test
