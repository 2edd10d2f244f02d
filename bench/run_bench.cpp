// Cost of one headless frame of the run in wave two, with the bot playing, and the heap allocations per frame there.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "alloc_counter.h"
#include "core/preference_keys.h"
#include "game_session.h"
#include "menus/menu_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"
#include "run/main_menu_scene.h"
#include "run/ship_collision.h"

namespace snow {
namespace {

constexpr float kFrameStep = 1.0f / 60.0f;
/// A minute of play, counted after the timed loop so the figure does not depend on the iteration count.
constexpr int kCountedFrames = 3600;
/// The bot's best play does not always outlast the meter of wave two; the benchmark keeps the run alive there.
constexpr int32_t kManyLives = 1000;

MainMenuScene* LiveRun(GameSession& session) {
    SceneObject* screen = session.GetEngine().GetScene().FindPath("Root/RunScreen");
    return screen && screen->ActiveInHierarchy() ? screen->GetComponent<MainMenuScene>() : nullptr;
}

/// Keeps the meter full enough that the run stays in wave two for as long as the benchmark runs.
void KeepFuelled(GameSession& session) {
    MainMenuScene* run = LiveRun(session);
    SceneObject* vehicle = run ? run->player[static_cast<size_t>(run->playerSelected)].Get() : nullptr;
    ShipCollision* ship = vehicle ? vehicle->GetComponent<ShipCollision>() : nullptr;
    if (Slider* meter = ship ? ship->happinessSlider.Get() : nullptr) {
        meter->maxValue = 1.0e9f;
        meter->SetValue(1.0e9f);
    }
}

/// A session in wave two of a run that the bot plays.
std::unique_ptr<GameSession> StartWaveTwo(benchmark::State& state) {
    SessionConfig cfg;
    cfg.autoplay = true;
    cfg.seed = 3;
    auto session = std::make_unique<GameSession>(cfg);
    if (!session->Load()) {
        state.SkipWithError(("the default scene does not load: " + session->LoadError()).c_str());
        return nullptr;
    }
    session->RunFrames(2, kFrameStep);
    Prefs::SetInt(pref::kLifeHit, kManyLives);
    MenuManager::Instance()->PushMenu(GameState::MainMenuScene);
    session->RunFrames(1, kFrameStep);
    KeepFuelled(*session);
    for (int frame = 0; frame < 200 * 60; ++frame) {
        session->Frame(kFrameStep);
        MainMenuScene* run = LiveRun(*session);
        if (run && run->TotalHurdle() > MainMenuScene::kWaveOneCount + 3) {
            // A few waves into wave two, so that both sets of hurdles have been on their way.
            return session;
        }
    }
    state.SkipWithError("the run did not reach wave two");
    return nullptr;
}

void BM_RunWaveTwoFrame(benchmark::State& state) {
    std::unique_ptr<GameSession> session = StartWaveTwo(state);
    if (!session) {
        return;
    }
    MainMenuScene* run = LiveRun(*session);
    const int32_t wavesBefore = run->TotalHurdle();
    const int32_t pressesBefore = session->GetAutoplayer()->LanePresses();
    for ([[maybe_unused]] auto _ : state) {
        session->Frame(kFrameStep);
    }
    const uint64_t before = bench::AllocationCount();
    for (int i = 0; i < kCountedFrames; ++i) {
        session->Frame(kFrameStep);
    }
    const uint64_t allocations = bench::AllocationCount() - before;
    if (LiveRun(*session) != run) {
        state.SkipWithError("the run ended during the measurement");
        return;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations) / kCountedFrames;
    state.counters["allocs/min"] = static_cast<double>(allocations) * 3600.0 / kCountedFrames;
    state.counters["waves"] = static_cast<double>(run->TotalHurdle() - wavesBefore);
    state.counters["presses"] = static_cast<double>(session->GetAutoplayer()->LanePresses() - pressesBefore);
    state.counters["objects"] = static_cast<double>(session->GetEngine().GetScene().LiveObjectCount());
}
BENCHMARK(BM_RunWaveTwoFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace snow
