// Pictures of what the visual utilities do, drawn with the desktop backend's code: exact geometry on small scenes,
// and the default scene's close-up, shake and typed quote kept under the build's test-output folder.

#include <string>

#include <gtest/gtest.h>

#include "platform/sdl/offscreen_scene.h"
#include "platform/ui/ui.h"
#include "support/rendered_game.h"
#include "visual/camera_shake.h"
#include "visual/extension_methods.h"
#include "visual/rotator.h"

namespace snow::test {
namespace {

const Rgb kRed{255, 0, 0};
const Rgb kSky{16, 32, 48};

/// A camera at home and a red 100 x 100 square at canvas (100, 0) on a screen-space canvas.
constexpr const char* kSquare = R"({"assets": {"sprites": ["red"]}, "objects": [
    {"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera", "background": "#102030"}]},
    {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
        {"name": "Square", "position": [100, 0], "size": [100, 100], "components": [{"type": "Image", "sprite": "red"}]}]}]})";

// A zoomed frame shows the target at the centre twice as large.
TEST(VisualPictures, AZoomShowsTheTargetLarger) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(kSquare));
    s.Step();
    EXPECT_EQ(s.At({100, 0}), kRed);
    EXPECT_EQ(s.At({0, 0}), kSky);
    ExtensionMethods::ZoomIn(*s.Scene().Get<Camera>("Cam"), {1, 0, 0}, 3.2f);
    s.Scene().RunSeconds(1.4);
    s.Keep("zoomed");
    for (Vec2 inside : {Vec2{0, 0}, Vec2{-90, 90}, Vec2{90, -90}}) {
        EXPECT_EQ(s.At(inside), kRed) << inside.x << ", " << inside.y;
    }
    for (Vec2 outside : {Vec2{-110, 0}, Vec2{110, 0}, Vec2{0, 110}, Vec2{200, 0}}) {
        EXPECT_EQ(s.At(outside), kSky) << outside.x << ", " << outside.y;
    }
}

// A shaken frame moves the world and not the screen space canvas.
TEST(VisualPictures, AShakeMovesOnlyTheWorld) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(R"({"assets": {"sprites": ["red", "white"]}, "objects": [
        {"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera", "background": "#102030"}]},
        {"name": "World", "components": [{"type": "Canvas", "renderMode": "WorldSpace"}], "children": [
            {"name": "Square", "position": [0, 200], "size": [100, 100], "components": [{"type": "Image", "sprite": "red"}]}]},
        {"name": "Hud", "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
            {"name": "Badge", "position": [0, -200], "size": [100, 100], "components": [{"type": "Image", "sprite": "white"}]}]},
        {"name": "Hit", "active": false, "components": [{"type": "CameraShake", "amplitude": 0.4, "duration": 1.0}]}]})"));
    s.Step();
    s.Scene().Find("Hit")->SetActive(true);
    s.Step(3);
    s.Keep("shaken");
    const Vec2 offset = s.Scene().Get<Camera>("Cam")->viewOffset;
    ASSERT_GT(std::hypot(offset.x, offset.y), 0.2f) << "the view is off by a good part of the amplitude";
    // The square moves the other way by the offset, a hundred pixels a unit; the badge stays.
    const Vec2 square{-offset.x * 100.0f, 200.0f - offset.y * 100.0f};
    EXPECT_EQ(s.At({square.x + 40, square.y + 40}), kRed);
    EXPECT_EQ(s.At({square.x - 40, square.y - 40}), kRed);
    EXPECT_EQ(s.At({square.x + 60, square.y}), kSky);
    EXPECT_EQ(s.At({40, -160}), (Rgb{255, 255, 255}));
    EXPECT_EQ(s.At({-40, -240}), (Rgb{255, 255, 255}));
    s.Scene().RunSeconds(1.1);
    EXPECT_EQ(s.At({45, 245}), kRed) << "settled where it was";
    EXPECT_EQ(s.At({0, 140}), kSky);
}

TEST(VisualPictures, TheRotatorsFifthTurnIsDrawnAsItsFirstFrameByFrame) {
    // A picture that is not the same turned a quarter ("half": its left half blue, its right half clear), so a
    // turn the wrong way shows in every frame of it.
    std::string buttons;
    for (const char* name : {"L", "R"}) {
        std::string tweens;
        for (int k = 0; k < 4; ++k) {
            tweens += std::string(k ? ", " : "") + R"({"type": "RotationTween", "duration": 0.2})";
        }
        buttons += R"({"name": ")" + std::string(name) + R"(", "components": [)" + tweens + "]}, ";
    }
    OffscreenScene s(180, 320);
    ASSERT_TRUE(s.MustLoad(R"({"assets": {"sprites": ["half"]}, "objects": [)" + buttons + R"(
        {"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera", "background": "#102030"}]},
        {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
            {"name": "Flake", "size": [400, 400], "components": [{"type": "Image", "sprite": "half"},
                {"type": "RotationTween", "duration": 0.8, "curve": "EaseOutBack"},
                {"type": "Rotator", "leftButton": "L", "rightButton": "R"}]}]}]})"));
    const auto screen = [&s] {
        std::vector<Rgb> out;
        for (int y = 0; y < 320; y += 4) {
            for (int x = 0; x < 180; x += 4) {
                out.push_back(s.AtPixel(x, y));
            }
        }
        return out;
    };
    auto* rotator = s.Scene().Get<Rotator>("Ui/Flake");
    ASSERT_NE(rotator, nullptr);
    std::vector<std::vector<std::vector<Rgb>>> turns;
    for (int turn = 1; turn <= 5; ++turn) {
        for (int frame = 0; frame < 1000 && rotator->counter < turn; ++frame) {
            s.Step();
        }
        ASSERT_EQ(rotator->counter, turn) << "at " << s.Scene().ScaledNow();
        std::vector<std::vector<Rgb>> frames;
        for (int frame = 0; frame < 60; ++frame) {
            frames.push_back(screen());
            if (turn == 5 && frame % 12 == 6) {
                s.Keep("rotator-fifth-turn-" + std::to_string(frame));
            }
            s.Step();
        }
        turns.push_back(std::move(frames));
    }
    for (size_t frame = 0; frame < turns[0].size(); ++frame) {
        size_t differing = 0;
        for (size_t p = 0; p < turns[0][frame].size(); ++p) {
            differing += Near(turns[0][frame][p], turns[4][frame][p], 8) ? 0 : 1;
        }
        EXPECT_EQ(differing, 0u) << "frame " << frame << " of the fifth turn";
    }
    EXPECT_NE(turns[0][0], turns[0][30]) << "it does turn";
}

TEST(VisualPictures, TheGameOverQuoteHalfTyped) {
    RenderedGame g;
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(0.5);
    ASSERT_TRUE(g.Session().Call("MenuManager", "PushMenu", "MainMenuScene", true));
    g.Session().RunSeconds(5.0);
    ASSERT_TRUE(g.Session().Call("ShipCollision", "Dead", "", false));
    g.Session().RunSeconds(1.3);
    g.Keep("death-close-up");
    g.Session().RunSeconds(1.9); // the panel is up and the camera home again
    SceneObject* quote = g.Find("Root/RunScreen/GameOverPopUp/Quote");
    ASSERT_NE(quote, nullptr);
    const auto* text = quote->GetComponent<Text>();
    ASSERT_FALSE(text->Value().empty());
    const size_t halfWay = text->Value().size();
    g.Redraw();
    g.Keep("quote-typing");
    const std::vector<uint32_t> typing = g.Region(*quote);
    g.Session().RunSeconds(6.0);
    g.Keep("quote-typed");
    EXPECT_GT(text->Value().size(), halfWay) << "more of it appeared";
    const std::vector<uint32_t> typed = g.Region(*quote);
    size_t changed = 0;
    for (size_t i = 0; i < typing.size() && i < typed.size(); ++i) {
        changed += typing[i] != typed[i] ? 1 : 0;
    }
    EXPECT_GT(changed, typed.size() / 50) << "the later letters are drawn where the text goes on";
}

} // namespace
} // namespace snow::test
