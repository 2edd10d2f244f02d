// The still bottom of a frame (the run's backdrop and its props) is drawn once and copied afterwards; the copy must
// give exactly the picture that drawing every item gives.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sdl/sdl_renderer.h"
#include "support/rendered_game.h"

namespace snow::test {
namespace {

size_t DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = a.size() == b.size() ? 0 : a.size() + b.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        n += a[i] != b[i] ? 1 : 0;
    }
    return n;
}

// A run frame from the kept picture is the frame drawn plainly.
TEST(StillLayers, KeptPictureFrameIsPlainFrame) {
    RenderedGame g(/*autoplay=*/true);
    ASSERT_TRUE(g.Ready());
    SdlRenderer& renderer = g.Pictures().Renderer();
    g.Session().RunSeconds(0.5);
    ASSERT_TRUE(g.Session().Call("MenuManager", "PushMenu", "MainMenuScene", true));
    g.Session().RunSeconds(8.0);
    // Frames in which the hurdles, the vehicle, the clouds and the texts move over the kept backdrop.
    for (int frame = 0; frame < 5; ++frame) {
        g.Session().Frame();
        EXPECT_GE(renderer.StillOpsReused(), 3u) << "the three backdrop layers at least come from the kept picture";
        const std::vector<uint32_t> kept = g.Screen();
        renderer.SetKeepStillLayers(false);
        g.Redraw();
        EXPECT_EQ(renderer.StillOpsReused(), 0u);
        EXPECT_EQ(DifferingPixels(kept, g.Screen()), 0u) << "frame " << frame;
        renderer.SetKeepStillLayers(true);
    }
}

TEST(StillLayers, AChangedBackdropIsDrawnAnew) {
    RenderedGame g(/*autoplay=*/true);
    ASSERT_TRUE(g.Ready());
    SdlRenderer& renderer = g.Pictures().Renderer();
    g.Session().RunSeconds(0.5);
    ASSERT_TRUE(g.Session().Call("MenuManager", "PushMenu", "MainMenuScene", true));
    g.Session().RunSeconds(3.0);
    SceneObject* layer = g.Find("Root/RunScreen/Background/bg1");
    ASSERT_NE(layer, nullptr);
    g.Redraw();
    ASSERT_GE(renderer.StillOpsReused(), 3u);
    // The front backdrop layer goes: the kept picture no longer holds, whatever else stays the same.
    layer->SetActive(false);
    g.Redraw();
    const std::vector<uint32_t> kept = g.Screen();
    renderer.SetKeepStillLayers(false);
    g.Redraw();
    EXPECT_EQ(DifferingPixels(kept, g.Screen()), 0u);
}

} // namespace
} // namespace snow::test
