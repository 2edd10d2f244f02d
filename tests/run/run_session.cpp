/*
 * Drives a headless session for the run tests: it brings a run up, hands out that run's live
 * objects, alters the game's state and counts what the trace kept. StartRun has to return true
 * before the rest is of use, since it loads the scene and sets the time from which a run is
 * measured. The lookups search the scene on each call, so they follow a restarted run but can give
 * null between runs.
 */
#include "run_session.h"

#include <gtest/gtest.h>

#include "menus/menu_manager.h"
#include "platform/physics/box_trigger.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"
#include "run/main_menu_scene.h"
#include "run/ship_collision.h"

namespace snow::test {

SessionConfig RunSession::Config(MemoryTraceSink* sink, uint64_t seed, bool autoplay) {
    SessionConfig cfg;
    cfg.trace = sink;
    cfg.seed = seed;
    cfg.autoplay = autoplay;
    // Online, so that the ad controller's guards pass and its requests show in the trace; every load fails, so
    // that no advertisement covers the panels the tests press.
    cfg.online = true;
    cfg.adLoadsFail = true;
    return cfg;
}

RunSession::RunSession(uint64_t seed, bool autoplay) : m_session(Config(&m_sink, seed, autoplay)) {}

bool RunSession::StartRun(std::vector<std::pair<std::string_view, int32_t>> prefs) {
    if (!m_session.Load()) {
        ADD_FAILURE() << m_session.LoadError();
        return false;
    }
    // These two frames let the title seed the preferences, so the test's own values land on top of
    // them.
    m_session.RunFrames(2, kDt);
    for (const auto& [key, value] : prefs) {
        Prefs::SetInt(key, value);
    }
    MenuManager::Instance()->PushMenu(GameState::MainMenuScene);
    m_session.RunFrames(1, kDt);
    // Read after the screen's first frame, so RunTime is zero there and not at the push.
    m_runStart = GetEngine().GetClock().now;
    if (!Run() || !Ship()) {
        ADD_FAILURE() << "no run screen with a vehicle after the push";
        return false;
    }
    return true;
}

double RunSession::RunTime() {
    return m_session.GetEngine().GetClock().now - m_runStart;
}

void RunSession::RunUntil(double seconds) {
    // The margin absorbs rounding in the summed steps: a sum a hair under 1.0 after 60 frames does
    // not cost a 61st. The clock must be moving, or the condition stays true.
    while (RunTime() < seconds - 1e-6 && !m_session.Finished()) {
        m_session.Frame(kDt);
    }
}

MainMenuScene* RunSession::Run() {
    return m_session.GetEngine().GetScene().FindFirst<MainMenuScene>();
}

ShipCollision* RunSession::Ship() {
    return m_session.GetEngine().GetScene().FindFirst<ShipCollision>();
}

SceneObject* RunSession::Vehicle() {
    MainMenuScene* run = Run();
    // With three vehicles, 0 to 2 pass while -1 and 3 give null.
    if (!run || run->playerSelected < 0 || static_cast<size_t>(run->playerSelected) >= run->player.size()) {
        return nullptr;
    }
    return run->player[static_cast<size_t>(run->playerSelected)].Get();
}

Slider* RunSession::Meter() {
    ShipCollision* ship = Ship();
    return ship ? ship->happinessSlider.Get() : nullptr;
}

SceneObject* RunSession::InRun(std::string_view path) {
    std::string full(kRun);
    if (!path.empty()) {
        full += "/";
        full += path;
    }
    return m_session.GetEngine().GetScene().FindPath(full);
}

bool RunSession::Shown(std::string_view path) {
    SceneObject* o = InRun(path);
    return o && o->ActiveInHierarchy();
}

std::vector<GameState> RunSession::Stack() {
    return MenuManager::Instance()->navigationStack;
}

void RunSession::MakeUntouchable() {
    ASSERT_NE(Vehicle(), nullptr);
    Vehicle()->GetComponent<BoxTrigger>()->SetEnabled(false);
    Meter()->maxValue = 1.0e6f;
    Meter()->SetValue(1.0e6f);
}

void RunSession::StopWaves() {
    MainMenuScene* run = Run();
    ASSERT_NE(run, nullptr);
    run->CancelCall("StartTheGame");
    run->CancelCall("GenerateWaveOneHurdle");
    run->CancelCall("GenerateWaveTwoHurdle");
}

void RunSession::HitWith(std::string_view name) {
    SceneObject* obstacle = name == "Fuel" ? InRun("Lanes/Fuel") : InRun("Lanes/Hurdles/" + std::string(name));
    SceneObject* vehicle = Vehicle();
    ASSERT_NE(obstacle, nullptr) << name;
    ASSERT_NE(vehicle, nullptr);
    // Kept in local coordinates but moved in world ones, as the obstacle and the vehicle need not
    // share a parent.
    const Vec3 parked = obstacle->LocalPosition();
    obstacle->SetPosition(vehicle->Position());
    Frames(1);
    obstacle->SetLocalPosition(parked);
    // One frame apart, so that the next hit by the same obstacle starts a new contact.
    Frames(1);
}

// Counts lines, not occurrences: a line holding the fragment twice adds one, and a mark at the end
// gives zero.
int RunSession::CountSince(size_t mark, std::string_view fragment) const {
    int n = 0;
    for (size_t i = mark; i < m_sink.lines.size(); ++i) {
        if (m_sink.lines[i].find(fragment) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

int RunSession::OneShots(size_t mark, std::string_view clip) const {
    // The closing quote makes the clip match in full, so fuelSound does not count fuelSound3.
    return CountSince(mark, "\"op\":\"oneshot\",\"clip\":\"" + std::string(clip) + "\"");
}

int RunSession::Vibrations() {
    return m_session.GetEngine().GetRecordingDevice()->vibrations;
}

int RunSession::LiveEffects() {
    int n = 0;
    // Looks at root objects only, so a copy placed under a parent is not counted.
    for (const SceneObject* o : m_session.GetEngine().GetScene().Roots()) {
        if (o->Name() == "HitEffect") {
            ++n;
        }
    }
    return n;
}

} // namespace snow::test
