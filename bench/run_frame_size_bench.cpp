// Cost of drawing the run at three output sizes, offscreen with the software renderer (the window's own drawing
// path, without a display): the same 600 frames of play at each size, stepped at 1/60 s so that every size draws
// the same pictures, with the bot playing and a house-ad banner up. The second argument leaves out the baked
// tints and copies (1), and the kept still picture too (2), to show what they are worth at each size.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "game_session.h"
#include "menus/menu_manager.h"
#include "platform/sdl/offscreen_renderer.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/texture_cache.h"

namespace snow {
namespace {

constexpr float kFrameStep = 1.0f / 60.0f;
constexpr int kFrames = 600;

void BM_DrawRunAtSize(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = width * 16 / 9;
    const int64_t without = state.range(1);
    SessionConfig cfg;
    cfg.autoplay = true;
    cfg.seed = 3;
    cfg.online = true;
    GameSession session(cfg);
    if (!session.Load()) {
        state.SkipWithError(("the default scene does not load: " + session.LoadError()).c_str());
        return;
    }
    Engine& engine = session.GetEngine();
    OffscreenRenderer pictures(engine, engine.Config().assetsDir + "/sprites", width, height);
    if (!pictures.Ok()) {
        state.SkipWithError(("no offscreen renderer: " + pictures.Error()).c_str());
        return;
    }
    pictures.Attach();
    SdlRenderer& renderer = pictures.Renderer();
    renderer.SetBakeCopies(without < 1);
    renderer.SetKeepStillLayers(without < 2);
    session.RunFrames(2, kFrameStep);
    MenuManager::Instance()->PushMenu(GameState::MainMenuScene);
    session.RunSeconds(1.0, kFrameStep); // the run's pictures made at their drawn sizes
    pictures.Textures().FinishResizes();
    uint8_t pixel[3];
    for ([[maybe_unused]] auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            session.Frame(kFrameStep);
            // Reading a pixel back makes SDL carry out the frame's drawing, which it may otherwise hold back.
            benchmark::DoNotOptimize(renderer.ReadRgb(0, 0, 1, 1, pixel, 3));
        }
    }
    state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["per_pixel"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames * width * height,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    const char* const kWithout[] = {"", ", tints not baked", ", drawn plainly"};
    state.SetLabel(std::to_string(width) + " x " + std::to_string(height) + kWithout[without]);
}
BENCHMARK(BM_DrawRunAtSize)->ArgsProduct({{360, 720, 1080}, {0, 1, 2}})->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace snow
