#include "web_main_loop.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/game_manager.h"
#include "platform/scene/scene.h"
#include "platform/sdl/sdl_window.h"
#include "windowed_game.h"

namespace snow {

namespace {

struct WebGame {
    Options options;
    std::unique_ptr<WindowedGame> game;
    int64_t framesTold = 0;
};

// A page's measuring script (tests/web/frames.mjs) may follow each frame's screen, the pictures it went without and
// the time the game's frame function took; a page without one pays for a look-up.
EM_JS(void, TellFrame, (int state, int missed, double workMs), {
    if (globalThis.snowlaneProbe) {
        globalThis.snowlaneProbe.frame(state, missed, workMs);
    }
});

// The body is JavaScript, which the C++ formatter would break.
// clang-format off
EM_JS(char*, QueryText, (), {
    const text = typeof location === "undefined" ? "" : location.search.substring(1);
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

void BrowserFrame(void* arg) {
    auto* web = static_cast<WebGame*>(arg);
    const double start = emscripten_get_now();
    if (!web->game->Frame()) {
        emscripten_cancel_main_loop();
        web->game->Finish();
        return;
    }
    const GameManager* gm = web->game->FindInScene<GameManager>();
    if (gm && web->game->GameFrames() > web->framesTold) { // a frame of the game, not of the loading screen
        web->framesTold = web->game->GameFrames();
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
