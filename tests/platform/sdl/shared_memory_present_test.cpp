// The software window's own present on a private X server: what is drawn reaches the window, frame after frame,
// after a resize too, and SDL's framebuffer path still draws where the game's is not used.
#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sdl/sdl_library.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/texture_cache.h"
#include "support/case_name.h"
#include "support/headless_scene.h"

#if defined(SNOWLANE_TEST_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Names the X headers take as macros, which the test framework uses as names.
#undef None
#undef Bool
#undef Status
#endif

#if defined(__SANITIZE_ADDRESS__)
// SDL's X driver opens the desktop bus, whose library keeps a buffer for the life of the process.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

namespace snow::test {
namespace {

#if defined(SNOWLANE_TEST_X11)

using snow::test::PrintTo;

/// An Xvfb of the test's own (skipped where none is installed), and SDL's X driver on it.
class PrivateXDisplay : public testing::Test {
protected:
    void SetUp() override {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        m_server = ::fork();
        ASSERT_GE(m_server, 0);
        if (m_server == 0) {
            ::close(pipeFds[0]);
            const std::string fd = std::to_string(pipeFds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "480x800x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        std::string number;
        char c = 0;
        while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(pipeFds[0]);
        if (number.empty()) {
            GTEST_SKIP() << "no Xvfb to run an X server with";
        }
        m_display = ":" + number;
        ::setenv("DISPLAY", m_display.c_str(), 1);
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
        m_library = std::make_unique<SdlLibrary>(SdlLibrary::Video);
        ASSERT_TRUE(m_library->Ok()) << m_library->Error();
        m_reader = XOpenDisplay(m_display.c_str());
        ASSERT_NE(m_reader, nullptr);
    }

    void TearDown() override {
        if (m_reader) {
            XCloseDisplay(m_reader);
        }
        m_library.reset();
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (m_server > 0) {
            ::kill(m_server, SIGTERM);
            ::waitpid(m_server, nullptr, 0);
        }
    }

    /// The window's pixel as the X server holds it, as 0xRRGGBB.
    unsigned long ServerPixel(SDL_Window* window, int x, int y) const {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) {
            return ~0ul;
        }
        XImage* image = XGetImage(m_reader, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) {
            return ~0ul;
        }
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }

    static void Fill(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b) {
        SDL_SetRenderDrawColor(renderer, r, g, b, 255);
        SDL_RenderClear(renderer);
    }

    /// Waits until SDL has heard of the window's new size (the server tells it with an event).
    static void AwaitSize(SDL_Window* window, int w, int h) {
        for (int i = 0; i < 200; ++i) {
            SDL_PumpEvents();
            int cw = 0;
            int ch = 0;
            SDL_GetWindowSize(window, &cw, &ch);
            if (cw == w && ch == h) {
                return;
            }
            SDL_Delay(5);
        }
    }

    pid_t m_server = -1;
    std::string m_display;
    std::unique_ptr<SdlLibrary> m_library;
    Display* m_reader = nullptr;
};

struct PresentCase {
    const char* name;
    bool shared;
};

class PresentPath : public PrivateXDisplay, public testing::WithParamInterface<PresentCase> {
protected:
    /// A 360 x 640 software window, presenting through the case's path.
    static WindowSettings Settings() {
        WindowSettings settings;
        settings.renderer = RendererChoice::Software;
        settings.width = 360;
        settings.height = 640;
        settings.sharedMemoryPresent = GetParam().shared;
        return settings;
    }
};

TEST_P(PresentPath, FramesReachTheWindowAlsoAfterAResize) {
    SdlWindow window(Settings());
    ASSERT_TRUE(window.Ok()) << window.Error();
    EXPECT_EQ(window.PresentsThroughSharedMemory(), GetParam().shared) << window.RendererReason();
    EXPECT_EQ(window.RendererName(), "software");
    AwaitSize(window.Window(), 360, 640);

    Fill(window.Renderer(), 255, 0, 0);
    window.Present();
    EXPECT_EQ(ServerPixel(window.Window(), 10, 10), 0xFF0000ul);
    EXPECT_EQ(ServerPixel(window.Window(), 359, 639), 0xFF0000ul);
    // The next frame goes into the same pixels once the server has the last one.
    Fill(window.Renderer(), 0, 0, 255);
    window.Present();
    EXPECT_EQ(ServerPixel(window.Window(), 180, 320), 0x0000FFul);

    SDL_SetWindowSize(window.Window(), 300, 500);
    AwaitSize(window.Window(), 300, 500);
    int w = 0;
    int h = 0;
    ASSERT_EQ(SDL_GetRendererOutputSize(window.Renderer(), &w, &h), 0);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 500);
    Fill(window.Renderer(), 0, 255, 0);
    const SDL_Rect corner{290, 490, 10, 10};
    SDL_SetRenderDrawColor(window.Renderer(), 255, 255, 255, 255);
    SDL_RenderFillRect(window.Renderer(), &corner);
    // A screenshot reads what was drawn, before it is presented.
    Uint32 read = 0;
    const SDL_Rect one{295, 495, 1, 1};
    ASSERT_EQ(SDL_RenderReadPixels(window.Renderer(), &one, SDL_PIXELFORMAT_ARGB8888, &read, 4), 0);
    EXPECT_EQ(read & 0xFFFFFFu, 0xFFFFFFu);
    window.Present();
    EXPECT_EQ(ServerPixel(window.Window(), 10, 10), 0x00FF00ul);
    EXPECT_EQ(ServerPixel(window.Window(), 299, 499), 0xFFFFFFul) << "drawing reaches the new size's corner";
}

// The game's own rows draw into the picture that is presented, whichever present the window uses: two translucent
// rectangles over the camera's background reach the X server as drawn.
TEST_P(PresentPath, OwnRowsDrawIntoThePresentedPicture) {
    HeadlessScene scene;
    ASSERT_TRUE(scene.MustLoad(R"({"objects": [
        {"name": "Camera", "components": [{"type": "Camera", "background": "#102030"}]},
        {"name": "Veil", "position": [0, 0], "size": [600, 900], "components": [{"type": "Image", "color": "#80ff40b0"}]},
        {"name": "Glass", "position": [100, -200], "size": [300, 300],
         "components": [{"type": "Image", "color": "#35597acc"}]}]})"));
    SdlWindow window(Settings());
    ASSERT_TRUE(window.Ok()) << window.Error();
    AwaitSize(window.Window(), 360, 640);
    TextureCache textures(window.Renderer(), scene.GetEngine().GetAssets(), "");
    SdlRenderer renderer(window.Renderer(), textures);
    renderer.SetOutputSurface(window.OutputSurface());
    renderer.DrawFrame(scene.GetEngine());
    EXPECT_EQ(renderer.DirectOps(), 2u) << "both translucent rectangles by the game's rows";
    int w = 0;
    int h = 0;
    ASSERT_TRUE(renderer.OutputSize(w, h));
    std::vector<uint8_t> drawn(static_cast<size_t>(w) * h * 3);
    ASSERT_TRUE(renderer.ReadRgb(0, 0, w, h, drawn.data(), w * 3));
    window.Present();
    for (const auto& [x, y] : {std::pair{w / 2, h / 2}, std::pair{5, 5}, std::pair{w - 3, h / 3}}) {
        const uint8_t* rgb = &drawn[(static_cast<size_t>(y) * w + x) * 3];
        const unsigned long expected = (static_cast<unsigned long>(rgb[0]) << 16) | (rgb[1] << 8) | rgb[2];
        EXPECT_EQ(ServerPixel(window.Window(), x, y), expected) << "at " << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(, PresentPath,
                         testing::Values(PresentCase{"SharedMemory", true}, PresentCase{"SdlFramebuffer", false}),
                         CaseName{});

#endif

} // namespace
} // namespace snow::test
