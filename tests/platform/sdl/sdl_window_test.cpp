#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/texture_cache.h"
#include "sdl_events.h"
#include "support/case_name.h"
#include "support/headless_scene.h"

namespace snow::test {
namespace {

using snow::test::PrintTo; // the cases print by their names

struct GlCase {
    const char* name;
    const char* glRenderer;
    bool software;
};

class SoftwareGl : public testing::TestWithParam<GlCase> {};

TEST_P(SoftwareGl, IsToldApartFromAGpu) {
    EXPECT_EQ(SdlWindow::IsSoftwareGl(GetParam().glRenderer), GetParam().software);
}

INSTANTIATE_TEST_SUITE_P(
    , SoftwareGl,
    testing::Values(GlCase{"Llvmpipe", "llvmpipe (LLVM 15.0.6, 256 bits)", true}, GlCase{"Softpipe", "softpipe", true},
                    GlCase{"OldSwrast", "Mesa X11 swrast", true},
                    GlCase{"WindowsSoftware", "GDI Generic Software Rasterizer", true},
                    GlCase{"IntelGpu", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                    GlCase{"NvidiaGpu", "NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
                    GlCase{"AmdGpu", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false}),
    CaseName{});

class SdlWindowOnDummyVideo : public SdlEvents {
protected:
    HeadlessScene m_scene;
};

// Falls back to software without OpenGL and switches full screen.
TEST_F(SdlWindowOnDummyVideo, SoftwareWithoutGlAndFullScreen) {
    SdlWindow window(WindowSettings{});
    ASSERT_TRUE(window.Ok()) << window.Error();
    EXPECT_EQ(window.RendererName(), "software") << window.RendererReason();
    EXPECT_FALSE(window.VsyncActive()) << "a software framebuffer has no vsync to wait on";
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window.Window(), &w, &h);
    EXPECT_LE(h, 1280) << "never larger than the pictures are made";
    EXPECT_NEAR(static_cast<double>(w) / h, 720.0 / 1280.0, 0.01) << "portrait, the virtual screen's shape";
    const Letterbox box = window.WindowLetterbox();
    EXPECT_NEAR(box.Width(), w, 1.0);
    EXPECT_NEAR(box.Height(), h, 1.0);

    EXPECT_FALSE(window.IsFullscreen());
    window.ToggleFullscreen();
    EXPECT_TRUE(window.IsFullscreen());
    window.ToggleFullscreen();
    EXPECT_FALSE(window.IsFullscreen());
}

// The desktop's launcher and the window show one picture: the icon the package installs is the asset the window
// draws, so it must pass the game's own SVG checks.
TEST_F(SdlWindowOnDummyVideo, DrawsTheLauncherIconAsItsIcon) {
    SdlWindow window(WindowSettings{});
    ASSERT_TRUE(window.Ok()) << window.Error();
    EXPECT_TRUE(window.SetIcon(std::string(SNOWLANE_SOURCE_ASSETS) + "/icon.svg"));
    EXPECT_FALSE(window.SetIcon(std::string(SNOWLANE_SOURCE_ASSETS) + "/no-such-icon.svg"));
}

// Opens no window where SDL fell back to no display unasked.
TEST_F(SdlWindowOnDummyVideo, NoWindowOnAnUnaskedDummy) {
    if (const char* env = std::getenv("SDL_VIDEODRIVER"); env && *env) {
        GTEST_SKIP() << "SDL_VIDEODRIVER is set for this run, which asks for the driver";
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER); // the dummy driver stays up, but now as if SDL had picked it itself
    SdlWindow window(WindowSettings{});
    EXPECT_FALSE(window.Ok());
    EXPECT_NE(window.Error().find("no display"), std::string::npos) << window.Error();
}

// Drawing follows the window when it is resized.
TEST_F(SdlWindowOnDummyVideo, DrawingFollowsAResize) {
    SdlWindow window(WindowSettings{});
    ASSERT_TRUE(window.Ok()) << window.Error();
    TextureCache textures(window.Renderer(), m_scene.GetEngine().GetAssets(), "");
    SdlRenderer renderer(window.Renderer(), textures);
    renderer.DrawFrame(m_scene.GetEngine());
    EXPECT_NEAR(renderer.GetLetterbox().Left(), 0.0f, 1.0f) << "the start size has the virtual screen's shape";

    SDL_SetWindowSize(window.Window(), 800, 600);
    SDL_PumpEvents(); // the renderer hears of the new size through the window's events
    renderer.DrawFrame(m_scene.GetEngine());
    const Letterbox& box = renderer.GetLetterbox();
    EXPECT_FLOAT_EQ(box.Height(), 600.0f);
    EXPECT_FLOAT_EQ(box.Left(), (800.0f - 600.0f * 720.0f / 1280.0f) / 2.0f) << "bars left and right";
    const Letterbox input = window.WindowLetterbox();
    EXPECT_FLOAT_EQ(input.Left(), box.Left()) << "pointer mapping and drawing agree";
}

// Drawing follows the output when full screen changes it.
TEST_F(SdlWindowOnDummyVideo, DrawingFollowsFullScreen) {
    SdlWindow window(WindowSettings{});
    ASSERT_TRUE(window.Ok()) << window.Error();
    TextureCache textures(window.Renderer(), m_scene.GetEngine().GetAssets(), "");
    SdlRenderer renderer(window.Renderer(), textures);
    for (int toggle = 0; toggle < 2; ++toggle) {
        window.ToggleFullscreen();
        SDL_PumpEvents();
        renderer.DrawFrame(m_scene.GetEngine());
        int w = 0;
        int h = 0;
        ASSERT_TRUE(renderer.OutputSize(w, h));
        const Letterbox& box = renderer.GetLetterbox();
        // The virtual screen fills the output's height or width, whatever size full screen left it at.
        const bool fillsHeight = std::abs(box.Height() - static_cast<float>(h)) < 1.0f;
        const bool fillsWidth = std::abs(box.Width() - static_cast<float>(w)) < 1.0f;
        EXPECT_TRUE(fillsHeight || fillsWidth) << "toggle " << toggle << ": " << w << " x " << h;
        EXPECT_NEAR(box.Left() * 2.0f + box.Width(), static_cast<float>(w), 1.0f) << "centred";
        EXPECT_FLOAT_EQ(window.WindowLetterbox().Left(), box.Left()) << "pointer mapping and drawing agree";
    }
}

// A software window's frames are drawn by the game's own rows straight into the window's surface, the new one
// after a resize too, with the pixels SDL's blitters give.
TEST_F(SdlWindowOnDummyVideo, DrawsIntoItsSurfaceAsSdlWould) {
    ASSERT_TRUE(m_scene.MustLoad(R"({"objects": [
        {"name": "Camera", "components": [{"type": "Camera", "background": "#102030"}]},
        {"name": "Veil", "position": [0, 0], "size": [600, 900], "components": [{"type": "Image", "color": "#80ff40b0"}]},
        {"name": "Glass", "position": [100, -200], "size": [300, 300],
         "components": [{"type": "Image", "color": "#35597acc"}]}]})"));
    SdlWindow window(WindowSettings{});
    ASSERT_TRUE(window.Ok()) << window.Error();
    TextureCache textures(window.Renderer(), m_scene.GetEngine().GetAssets(), "");
    SdlRenderer renderer(window.Renderer(), textures);
    for (const auto& [w, h] : {std::pair{0, 0}, std::pair{500, 700}}) {
        if (w > 0) {
            SDL_SetWindowSize(window.Window(), w, h);
            SDL_PumpEvents();
        }
        int outW = 0;
        int outH = 0;
        renderer.DrawFrame(m_scene.GetEngine());
        ASSERT_TRUE(renderer.OutputSize(outW, outH));
        EXPECT_EQ(renderer.DirectOps(), 2u) << "both translucent rectangles, at " << outW << " x " << outH;
        std::vector<uint8_t> ours(static_cast<size_t>(outW) * outH * 3);
        ASSERT_TRUE(renderer.ReadRgb(0, 0, outW, outH, ours.data(), outW * 3));
        renderer.SetDrawDirectly(false);
        renderer.DrawFrame(m_scene.GetEngine());
        EXPECT_EQ(renderer.DirectOps(), 0u);
        std::vector<uint8_t> bySdl(ours.size());
        ASSERT_TRUE(renderer.ReadRgb(0, 0, outW, outH, bySdl.data(), outW * 3));
        EXPECT_TRUE(ours == bySdl) << "at " << outW << " x " << outH;
        renderer.SetDrawDirectly(true);
    }
}

} // namespace
} // namespace snow::test
