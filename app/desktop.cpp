#include "desktop.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "options.h"
#include "platform/sdl/sdl_window.h"
#include "windowed_game.h"

namespace snow {

int RunDesktop(const Options& o) {
    const WindowedGame::SteadyClock::time_point start = WindowedGame::SteadyClock::now();
#ifdef __linux__
    // Asking SDL to find a display where there is none only adds the display systems' complaints to the message.
    auto unset = [](const char* name) {
        const char* v = std::getenv(name);
        return !v || !*v;
    };
    if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "snowlane: no display (DISPLAY and WAYLAND_DISPLAY are unset); run with --headless "
                             "instead\n");
        return 1;
    }
#endif
    WindowSettings ws;
    ws.glProbe.cacheDir = DefaultCacheDir();
    ws.glProbe.probeExe = "/proc/self/exe";
    ws.renderer = o.renderer == "gpu"        ? RendererChoice::Gpu
                  : o.renderer == "software" ? RendererChoice::Software
                                             : RendererChoice::Automatic;
    WindowedGame game(o, start);
    if (const auto code = game.Open(ws, true)) {
        return *code;
    }
    while (true) {
        const auto frameStart = WindowedGame::SteadyClock::now();
        if (!game.Frame()) {
            break;
        }
        if (game.Paces()) {
            // No vsync to wait on (a software framebuffer): keep to the display's rate instead of spinning.
            const double spent =
                std::chrono::duration<double, std::milli>(WindowedGame::SteadyClock::now() - frameStart).count();
            if (spent < game.FrameBudgetMs()) {
                std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(game.FrameBudgetMs() - spent));
            }
        }
    }
    return game.Finish();
}

} // namespace snow
