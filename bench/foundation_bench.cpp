// Costs of the foundation: one frame of the real scene on the title screen, one frame of a crowded synthetic scene,
// heap allocations per steady frame of both, and the time to load the real scene.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "game_session.h"
#include "platform/engine/engine.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/scene_object.h"
#include "platform/time/tween.h"

namespace snow {
namespace {

constexpr float kFrameStep = 1.0f / 60.0f;
constexpr double kWarmUpSeconds = 3.0;
// Allocations are counted over this many frames after the timed loop, so the figure does not depend on how many
// iterations the library chose to run.
constexpr int kCountedFrames = 600;

template <class StepFn> double AllocationsPerFrame(StepFn&& step) {
    const uint64_t before = bench::AllocationCount();
    for (int i = 0; i < kCountedFrames; ++i) {
        step();
    }
    return static_cast<double>(bench::AllocationCount() - before) / kCountedFrames;
}

// ---- the real scene ----

std::unique_ptr<GameSession> StartOnTitleScreen(benchmark::State& state) {
    auto session = std::make_unique<GameSession>(SessionConfig{});
    if (!session->Load()) {
        state.SkipWithError(("the default scene does not load: " + session->LoadError()).c_str());
        return nullptr;
    }
    session->RunSeconds(kWarmUpSeconds, kFrameStep);
    SceneObject* title = session->GetEngine().GetScene().FindPath("Root/TitleScreen");
    if (!title || !title->ActiveInHierarchy()) {
        state.SkipWithError("the default scene is not on the title screen after the warm-up");
        return nullptr;
    }
    return session;
}

void BM_DefaultSceneTitleFrame(benchmark::State& state) {
    std::unique_ptr<GameSession> session = StartOnTitleScreen(state);
    if (!session) {
        return;
    }
    for ([[maybe_unused]] auto _ : state) {
        session->Frame(kFrameStep);
    }
    state.counters["allocs/frame"] = AllocationsPerFrame([&] { session->Frame(kFrameStep); });
    state.counters["objects"] = static_cast<double>(session->GetEngine().GetScene().LiveObjectCount());
    state.counters["behaviours"] = static_cast<double>(session->GetEngine().BehaviourCount());
}
BENCHMARK(BM_DefaultSceneTitleFrame)->Unit(benchmark::kMicrosecond);

/// The store over the title, its balance written from the preference store every frame.
void BM_StoreFrame(benchmark::State& state) {
    std::unique_ptr<GameSession> session = StartOnTitleScreen(state);
    if (!session) {
        return;
    }
    session->GetEngine().GetPrefs().SetInt("Coins", 123456);
    session->Call("MenuManager", "PushMenu", "StoreScene", true);
    session->RunSeconds(1.0, kFrameStep);
    SceneObject* store = session->GetEngine().GetScene().FindPath("Root/StoreScreen");
    if (!store || !store->ActiveInHierarchy()) {
        state.SkipWithError("the store does not open");
        return;
    }
    for ([[maybe_unused]] auto _ : state) {
        session->Frame(kFrameStep);
    }
    state.counters["allocs/frame"] = AllocationsPerFrame([&] { session->Frame(kFrameStep); });
    state.counters["objects"] = static_cast<double>(session->GetEngine().GetScene().LiveObjectCount());
}
BENCHMARK(BM_StoreFrame)->Unit(benchmark::kMicrosecond);

// ---- the synthetic scene ----

/// A little of everything a busy game object does each frame: a per-frame step that reads its world position and
/// turns a little, a call that schedules itself again, and a sequence that loops over a wait and the end of frame.
class BenchMover final : public Behaviour {
    SNOW_COMPONENT(BenchMover)
public:
    void reflect(Reflector& r) override {
        Behaviour::reflect(r);
        r.field("period", period);
        r.field("pulseWait", pulseWait);
        r.field("spin", m_spin);
        r.field("ticks", m_ticks);
        r.field("pulses", m_pulses);
        r.handler("Tick", &BenchMover::Tick);
    }

    void OnFirstFrame() override {
        ScheduleCall("Tick", period);
        StartSequence(Pulse());
    }

    void OnFrame() override {
        Vec3 p = Object().Position();
        m_spin += Time::DeltaTime() * (1.0f + 0.001f * std::fabs(p.x + p.y));
        Vec3 e = Object().LocalEuler();
        e.z = std::fmod(m_spin * 30.0f, 360.0f);
        Object().SetLocalEuler(e);
    }

    void Tick() {
        ++m_ticks;
        ScheduleCall("Tick", period);
    }

    [[nodiscard]] int32_t Ticks() const { return m_ticks; }
    [[nodiscard]] int32_t Pulses() const { return m_pulses; }

    float period = 0.5f;
    float pulseWait = 0.25f;

private:
    TimedSequence Pulse() {
        for (;;) {
            co_await WaitSeconds{pulseWait};
            ++m_pulses;
            co_await EndOfFrame{};
        }
    }

    float m_spin = 0.0f;
    int32_t m_ticks = 0;
    int32_t m_pulses = 0;
};

constexpr int kGroups = 10;
constexpr int kPerGroup = 100;

/// 1,000 objects in ten groups, each with a BenchMover; half of them ping-pong their position on real time, the
/// other half their scale on scaled time. Periods and waits are spread so that a few calls and wakes fall due in
/// every frame rather than all in one.
std::vector<BenchMover*> BuildSyntheticScene(Engine& engine) {
    std::vector<BenchMover*> movers;
    Scene& scene = engine.GetScene();
    for (int g = 0; g < kGroups; ++g) {
        SceneObject* group = scene.CreateObject("Group" + std::to_string(g));
        group->SetLocalPosition({static_cast<float>(g * 60 - 300), 0.0f, 0.0f});
        for (int i = 0; i < kPerGroup; ++i) {
            const int n = g * kPerGroup + i;
            SceneObject* o = scene.CreateObject("Item" + std::to_string(i), group);
            o->SetLocalPosition({0.0f, static_cast<float>(i * 12 - 600), 0.0f});
            o->SetSize({32.0f, 32.0f});
            auto* mover = o->AddComponent<BenchMover>();
            mover->period = 0.1f + 0.9f * static_cast<float>(n % 97) / 97.0f;
            mover->pulseWait = 0.05f + 0.05f * static_cast<float>(n % 13);
            movers.push_back(mover);
            if (n % 2 == 0) {
                auto* tween = o->AddComponent<PositionTween>();
                tween->from = o->LocalPosition();
                tween->to = o->LocalPosition() + Vec3{40.0f, 0.0f, 0.0f};
                tween->duration = 0.5f + 0.01f * static_cast<float>(n % 50);
                tween->style = TweenStyle::PingPong;
                tween->curve = TweenCurve::EaseInOut;
                tween->useScaledTime = false;
                tween->PlayForward();
            } else {
                auto* tween = o->AddComponent<ScaleTween>();
                tween->from = {1.0f, 1.0f, 1.0f};
                tween->to = {1.5f, 1.5f, 1.0f};
                tween->duration = 0.4f + 0.01f * static_cast<float>(n % 40);
                tween->style = TweenStyle::PingPong;
                tween->curve = TweenCurve::EaseOut;
                tween->useScaledTime = true;
                tween->PlayForward();
            }
        }
    }
    return movers;
}

/// Scheduled calls run plus sequence wakes so far, to show the work really happens in the measured frames.
int64_t CallsAndWakes(const std::vector<BenchMover*>& movers) {
    int64_t total = 0;
    for (const BenchMover* m : movers) {
        total += m->Ticks() + m->Pulses();
    }
    return total;
}

void BM_SyntheticSceneFrame(benchmark::State& state) {
    Engine engine;
    const std::vector<BenchMover*> movers = BuildSyntheticScene(engine);
    const auto warmUpFrames = static_cast<int>(kWarmUpSeconds / kFrameStep);
    for (int i = 0; i < warmUpFrames; ++i) {
        engine.Step(kFrameStep);
    }
    for ([[maybe_unused]] auto _ : state) {
        engine.Step(kFrameStep);
    }
    const int64_t workBefore = CallsAndWakes(movers);
    state.counters["allocs/frame"] = AllocationsPerFrame([&] { engine.Step(kFrameStep); });
    state.counters["calls+wakes/frame"] =
        static_cast<double>(CallsAndWakes(movers) - workBefore) / static_cast<double>(kCountedFrames);
    state.counters["objects"] = static_cast<double>(engine.GetScene().LiveObjectCount());
    state.counters["behaviours"] = static_cast<double>(engine.BehaviourCount());
    state.counters["calls"] = static_cast<double>(engine.GetScheduler().PendingCount());
    state.counters["sequences"] = static_cast<double>(engine.GetSequences().RunningCount());
}
BENCHMARK(BM_SyntheticSceneFrame)->Unit(benchmark::kMicrosecond);

// ---- loading ----

void BM_LoadDefaultScene(benchmark::State& state) {
    uint64_t allocations = 0;
    int64_t loads = 0;
    for ([[maybe_unused]] auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const uint64_t before = bench::AllocationCount();
        auto session = std::make_unique<GameSession>(SessionConfig{});
        const bool ok = session->Load();
        allocations += bench::AllocationCount() - before;
        const auto end = std::chrono::steady_clock::now();
        if (!ok) {
            state.SkipWithError(("the default scene does not load: " + session->LoadError()).c_str());
            break;
        }
        ++loads;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        session.reset(); // tearing down is not part of the load
    }
    if (loads > 0) {
        state.counters["allocs/load"] = static_cast<double>(allocations) / static_cast<double>(loads);
    }
}
BENCHMARK(BM_LoadDefaultScene)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace snow

BENCHMARK_MAIN();
