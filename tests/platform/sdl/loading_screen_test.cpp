#include <gtest/gtest.h>

#include "offscreen_scene.h"
#include "platform/sdl/loading_screen.h"
#include "platform/sdl/offscreen_target.h"

namespace snow::test {
namespace {

TEST(LoadingScreenBar, FillsFromTheLeftAsLoadingGoes) {
    // No loading-bar pictures in this scene: the bar is drawn with plain shapes.
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": []})"));
    LoadingScreen loading(s.Pictures().Target().Renderer(), s.Pictures().Textures(), s.GetEngine().GetAssets());
    // The bar spans x from -240 to 240 at y = -200 in virtual units, which are pixels here.
    auto at = [&](float x) { return s.AtPixel(static_cast<int>(360 + x), 640 + 200); };
    loading.Draw(0.0f);
    const Rgb empty = at(-200);
    EXPECT_EQ(at(200), empty);
    loading.Draw(0.5f);
    const Rgb filled = at(-200);
    EXPECT_NE(filled, empty);
    EXPECT_EQ(at(-10), filled);
    EXPECT_EQ(at(10), empty);
    EXPECT_EQ(at(200), empty);
    loading.Draw(1.0f);
    EXPECT_EQ(at(200), filled);
    EXPECT_EQ(loading.FramesShown(), 3);
}

} // namespace
} // namespace snow::test
