// Cost of the crash close-up, drawn offscreen at 720 x 1280 with the software renderer: the frames from the crash
// until the camera is home again (the zoom in and out take 1.25 s each), stepped at 1/60 s. The argument 1 draws
// every picture stretched through the zoomed camera on its own instead of the world composed once and stretched.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game_session.h"
#include "menus/menu_manager.h"
#include "platform/sdl/offscreen_renderer.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/texture_cache.h"

namespace snow {
namespace {

constexpr float kFrameStep = 1.0f / 60.0f;
constexpr int kCloseUpFrames = 150;

void BM_DrawCrashCloseUp(benchmark::State& state) {
    const bool plain = state.range(0) != 0;
    size_t composed = 0;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        SessionConfig cfg;
        cfg.seed = 3;
        GameSession session(cfg);
        if (!session.Load()) {
            state.SkipWithError(("the default scene does not load: " + session.LoadError()).c_str());
            return;
        }
        Engine& engine = session.GetEngine();
        OffscreenRenderer pictures(engine, engine.Config().assetsDir + "/sprites", 720, 1280);
        if (!pictures.Ok()) {
            state.SkipWithError(("no offscreen renderer: " + pictures.Error()).c_str());
            return;
        }
        pictures.Attach();
        SdlRenderer& renderer = pictures.Renderer();
        renderer.SetComposeCloseUps(!plain);
        session.RunFrames(2, kFrameStep);
        MenuManager::Instance()->PushMenu(GameState::MainMenuScene);
        session.RunSeconds(5.0, kFrameStep);
        pictures.Textures().FinishResizes();
        // The game-over panel that comes up at the end is loaded ahead, as it is behind the frames of a run:
        // the figure is the drawing's.
        std::vector<Sprite> all;
        for (size_t i = 0; i < engine.GetAssets().Sprites().size(); ++i) {
            all.push_back(Sprite{static_cast<int32_t>(i)});
        }
        pictures.Textures().LoadSprites(all, nullptr);
        if (!session.Call("ShipCollision", "Dead", "", false)) {
            state.SkipWithError("no vehicle to crash");
            return;
        }
        uint8_t pixel[3];
        state.ResumeTiming();
        for (int frame = 0; frame < kCloseUpFrames; ++frame) {
            session.Frame(kFrameStep);
            // Reading a pixel back makes SDL carry out the frame's drawing, which it may otherwise hold back.
            benchmark::DoNotOptimize(renderer.ReadRgb(0, 0, 1, 1, pixel, 3));
            composed += renderer.ComposedCloseUp() ? 1 : 0;
        }
    }
    state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCloseUpFrames,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["composed"] = static_cast<double>(composed) / static_cast<double>(state.iterations());
    state.SetLabel(plain ? "every picture stretched" : "composed once and stretched");
}
BENCHMARK(BM_DrawCrashCloseUp)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace snow
