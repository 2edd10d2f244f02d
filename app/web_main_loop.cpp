#include "web_main_loop.h"

#include <emscripten.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "core/game_manager.h"
#include "platform/scene.h"
#include "platform/sdl/sdl_window.h"
#include "windowed_game.h"

namespace snow {

namespace {

struct WebGame {
    Options options;
    std::unique_ptr<WindowedGame> game;
};

// A page's measuring script (tests/web/frames.mjs) may follow each frame's screen, the pictures it went without and
// the time the game's frame function took; a page without one pays for a look-up.
EM_JS(void, TellFrame, (int state, int missed, double workMs), {
    if (globalThis.snowlaneProbe) {
        globalThis.snowlaneProbe.frame(state, missed, workMs);
    }
});

EM_JS(char*, QueryText, (), {
    const text = typeof location === "undefined" ? "" : location.search.substring(1);
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

void BrowserFrame(void* arg) {
    auto* web = static_cast<WebGame*>(arg);
    const double start = emscripten_get_now();
    if (!web->game->Frame()) {
        emscripten_cancel_main_loop();
        web->game->Finish();
        return;
    }
    if (const GameManager* gm = web->game->FindInScene<GameManager>()) {
        TellFrame(static_cast<int>(gm->Stack_Peek), static_cast<int>(web->game->PicturesMissed()),
                  emscripten_get_now() - start);
    }
}

} // namespace

std::string PageQuery() {
    char* text = QueryText();
    std::string query(text);
    free(text);
    return query;
}

std::vector<std::string> PageArguments(const std::string& query) {
    static constexpr std::array<std::string_view, 5> kFlags{"autoplay", "offline", "no-ad-fill", "verbose",
                                                            "fps-report"};
    static constexpr std::array<std::string_view, 3> kValues{"seed", "frames", "run-frames"};
    std::vector<std::string> args;
    size_t at = 0;
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos) {
            end = query.size();
        }
        const std::string_view part(query.data() + at, end - at);
        const size_t eq = part.find('=');
        const std::string_view name = part.substr(0, eq);
        const bool valued = eq != std::string_view::npos;
        for (std::string_view flag : kFlags) {
            if (!valued && name == flag) {
                args.push_back("--" + std::string(flag));
            }
        }
        for (std::string_view option : kValues) {
            if (valued && name == option) {
                args.push_back("--" + std::string(option));
                args.emplace_back(part.substr(eq + 1)); // checked as any command line is
            }
        }
        at = end + 1;
    }
    return args;
}

int RunWeb(const Options& options) {
    const auto start = WindowedGame::SteadyClock::now();
    auto* web = new WebGame{options, nullptr}; // lives as long as the page
    web->game = std::make_unique<WindowedGame>(web->options, start);
    WindowSettings ws;
    // The page's renderer is WebGL, whatever draws it; there is no driver to ask about.
    ws.renderer = RendererChoice::Gpu;
    if (const auto code = web->game->Open(ws, false)) {
        return *code;
    }
    // 0 frames a second: the browser's own animation frames. No simulated infinite loop: main returns and the
    // runtime stays up for the frames.
    emscripten_set_main_loop_arg(BrowserFrame, web, 0, 0);
    return 0;
}

} // namespace snow
