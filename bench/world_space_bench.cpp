// Cost of drawing one run frame offscreen (software renderer, the headless pictures' path) with every canvas in
// screen space against every canvas in world space seen by the camera at home: the two pictures are the same, and
// the world-space mapping should cost next to nothing on top.

#include <benchmark/benchmark.h>

#include <memory>

#include "game_session.h"
#include "menus/menu_manager.h"
#include "platform/scene/scene.h"
#include "platform/sdl/offscreen_renderer.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/ui.h"

namespace snow {
namespace {

void BM_DrawRunFrame(benchmark::State& state) {
    const auto mode = static_cast<CanvasRenderMode>(state.range(0));
    SessionConfig cfg;
    cfg.autoplay = true;
    cfg.seed = 3;
    GameSession session(cfg);
    if (!session.Load()) {
        state.SkipWithError(("the default scene does not load: " + session.LoadError()).c_str());
        return;
    }
    Engine& engine = session.GetEngine();
    OffscreenRenderer pictures(engine, engine.Config().assetsDir + "/sprites");
    if (!pictures.Ok()) {
        state.SkipWithError(("no offscreen renderer: " + pictures.Error()).c_str());
        return;
    }
    pictures.Attach();
    session.RunFrames(2);
    MenuManager::Instance()->PushMenu(GameState::MainMenuScene);
    session.RunSeconds(8.0);
    engine.GetScene().ForEach([&](SceneObject* o) {
        if (auto* canvas = o->GetComponent<Canvas>()) {
            canvas->renderMode = mode;
        }
    });
    SdlRenderer& renderer = pictures.Renderer();
    renderer.DrawFrame(engine); // textures made before the timing
    for ([[maybe_unused]] auto _ : state) {
        renderer.DrawFrame(engine);
    }
    state.counters["items"] = static_cast<double>(renderer.ItemsDrawn());
    state.SetLabel(mode == CanvasRenderMode::WorldSpace ? "world space" : "screen space");
}
BENCHMARK(BM_DrawRunFrame)
    ->Arg(static_cast<int>(CanvasRenderMode::ScreenSpace))
    ->Arg(static_cast<int>(CanvasRenderMode::WorldSpace))
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace snow
