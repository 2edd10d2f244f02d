/*
 * Checks that an image with an alpha threshold is hit by its picture's pixels, not just by its
 * rectangle. One scene builder feeds the tests: a half-clear picture lies over a larger plain one,
 * so the object that answers shows which way the alpha test went. The tests enter at three depths:
 * the UI's hit test, whole taps that end in recorded button handlers, and the texture cache's
 * alpha lookup itself.
 */
#include <string>

#include <gtest/gtest.h>

#include "offscreen_scene.h"
#include "platform/sdl/texture_cache.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_input.h"
#include "support/case_name.h"
#include "support/step_recorder.h"

namespace snow::test {
namespace {

using snow::test::PrintTo; // the cases print by their names

/// "Top" shows the "half" picture (left half opaque, right half transparent) over the plain "Under"; each is a
/// button that records its own handler.
std::string Scene(float threshold) {
    // The threshold is spliced between two raw strings as a bare JSON number, so 0.5 becomes
    // 0.500000.
    return R"({"assets": {"sprites": ["half"]}, "objects": [
        {"name": "R", "components": [{"type": "StepRecorder"}]},
        {"name": "Under", "size": [300, 300], "components": [
            {"type": "Image", "color": "#00ff00"}, {"type": "Button", "onClick": [{"target": "R", "handler": "Pong"}]}]},
        {"name": "Top", "size": [200, 200], "components": [
            {"type": "Image", "sprite": "half", "alphaHitThreshold": )" +
           std::to_string(threshold) + R"(},
            {"type": "Button", "onClick": [{"target": "R", "handler": "Ping"}]}]}
    ]})";
}

struct HitCase {
    const char* name;
    float threshold;
    Vec2 point;
    bool withPixels; ///< the backend's pictures answer the alpha test
    const char* hit; ///< name of the object hit
};

class AlphaHitTest : public testing::TestWithParam<HitCase> {};

// Picks the topmost opaque target.
TEST_P(AlphaHitTest, Picks) {
    const HitCase& c = GetParam();
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(Scene(c.threshold)));
    // Without pictures there is no alpha to read, so a point on the clear half still hits "Top"
    // despite its 0.5 threshold.
    if (!c.withPixels) {
        s.Pictures().Detach();
    }
    Graphic* g = s.GetEngine().GetUi().HitTest(c.point);
    // Has to be fatal, as the next line dereferences the result.
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Object().Name(), c.hit);
}

// Points count from the shared centre: "Top" spans -100 to 100 and "Under" -150 to 150. So x = 50
// is three quarters across "Top", in its clear half, and x = -120 lies on "Under" alone.
INSTANTIATE_TEST_SUITE_P(, AlphaHitTest,
                         testing::Values(HitCase{"OpaquePart", 0.5f, {-50, 0}, true, "Top"},
                                         HitCase{"TransparentPartLetsThrough", 0.5f, {50, 0}, true, "Under"},
                                         HitCase{"NoThresholdHitsTheWholeRectangle", 0.0f, {50, 0}, true, "Top"},
                                         HitCase{"WithoutPicturesEverythingIsOpaque", 0.5f, {50, 0}, false, "Top"},
                                         HitCase{"OutsideTheTopRectangle", 0.5f, {-120, 0}, true, "Under"}),
                         CaseName{});

// A tap on a transparent part clicks the button beneath.
TEST(AlphaHitClicks, ClearPartsClickTheButtonBeneath) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(Scene(0.5f)));
    // x = 60 is 0.8 of the way across "Top", in the clear half; -60 below is 0.2, in the opaque
    // one.
    s.Scene().Tap({60, 40});
    s.Step(2);
    EXPECT_EQ(StepRecorder::Occurrences("R:Pong"), 1);
    // The click goes to one button only, not to both in the stack.
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 0);
    s.Scene().Tap({-60, 40});
    s.Step(2);
    EXPECT_EQ(StepRecorder::Occurrences("R:Ping"), 1);
}

TEST(SpritePixelsAlpha, ReadsTheLoadedPicture) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(Scene(0.5f)));
    const TextureCache& pixels = s.Pictures().Textures();
    const Sprite half = s.GetEngine().GetAssets().FindSprite("half");
    // Positions are fractions of the picture's size, so 0.45 and 0.55 fall on either side of the
    // edge at 0.5.
    EXPECT_FLOAT_EQ(pixels.AlphaAt(half, 0.1f, 0.1f), 1.0f);
    EXPECT_FLOAT_EQ(pixels.AlphaAt(half, 0.45f, 0.9f), 1.0f);
    EXPECT_FLOAT_EQ(pixels.AlphaAt(half, 0.55f, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(pixels.AlphaAt(half, -0.1f, 0.5f), 0.0f) << "outside the picture";
    EXPECT_FLOAT_EQ(pixels.AlphaAt(Sprite{}, 0.5f, 0.5f), 1.0f) << "no picture: opaque, as without pixels";
}

} // namespace
} // namespace snow::test
