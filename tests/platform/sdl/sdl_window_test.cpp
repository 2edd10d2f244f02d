#include <SDL.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/sdl/sdl_window.h"
#include "sdl_events.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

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
    Cases, SoftwareGl,
    testing::Values(GlCase{"Llvmpipe", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
                    GlCase{"Softpipe", "softpipe", true},
                    GlCase{"OldSwrast", "Mesa X11 swrast", true},
                    GlCase{"WindowsSoftware", "GDI Generic Software Rasterizer", true},
                    GlCase{"IntelGpu", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                    GlCase{"NvidiaGpu", "NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
                    GlCase{"AmdGpu", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false}),
    CaseName{});

using SdlWindowOnDummyVideo = SdlEvents;

TEST_F(SdlWindowOnDummyVideo, FallsBackToSoftwareWithoutOpenGlAndSwitchesFullScreen) {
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

} // namespace
} // namespace snow::test
