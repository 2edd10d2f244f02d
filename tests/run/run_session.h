#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/game_manager.h"
#include "game_session.h"
#include "trace_sinks.h"

namespace snow {
class MainMenuScene;
class ShipCollision;
class Slider;
} // namespace snow

namespace snow::test {

/// The default scene, headless, with a run started from the title screen and every trace line kept.
class RunSession {
public:
    static constexpr float kDt = 1.0f / 60.0f;
    static constexpr std::string_view kRun = "Root/RunScreen";

    explicit RunSession(uint64_t seed = 1, bool autoplay = false);

    /// Loads the scene, lets the title screen start (which seeds the preferences), writes `prefs`, then shows the run
    /// screen and runs its first frame. False (with a test failure) when the scene does not load.
    [[nodiscard]] bool StartRun(std::vector<std::pair<std::string_view, int32_t>> prefs = {});

    GameSession& Session() { return m_session; }
    Engine& GetEngine() { return m_session.GetEngine(); }
    MemoryTraceSink& Sink() { return m_sink; }

    void Frames(int frames) { m_session.RunFrames(frames, kDt); }
    void Seconds(double seconds) { m_session.RunSeconds(seconds, kDt); }
    /// Frames until the scaled clock has run `seconds` since the run screen's first frame.
    void RunUntil(double seconds);
    [[nodiscard]] double RunTime();

    /// The live run screen and the player behaviour on the shown vehicle (none between runs).
    [[nodiscard]] MainMenuScene* Run();
    [[nodiscard]] ShipCollision* Ship();
    [[nodiscard]] SceneObject* Vehicle();
    [[nodiscard]] Slider* Meter();
    [[nodiscard]] static GameManager& Manager() { return *GameManager::Instance(); }
    /// An object under the run screen, by a path relative to it.
    [[nodiscard]] SceneObject* InRun(std::string_view path);
    [[nodiscard]] bool Shown(std::string_view path);
    [[nodiscard]] std::vector<GameState> Stack();

    /// Nothing touches the vehicle any more and the meter lasts for hours: for tests that watch the waves.
    void MakeUntouchable();
    /// No more waves: tests that place hurdles themselves keep the lanes to themselves.
    void StopWaves();
    /// Puts the named obstacle (under Lanes/Hurdles, or "Fuel") on the vehicle for one frame, then parks it again
    /// and runs one more frame.
    void HitWith(std::string_view name);

    /// Trace lines from `mark` on that contain `fragment`.
    [[nodiscard]] size_t Mark() const { return m_sink.lines.size(); }
    [[nodiscard]] int CountSince(size_t mark, std::string_view fragment) const;
    [[nodiscard]] int OneShots(size_t mark, std::string_view clip) const;
    [[nodiscard]] int Vibrations();
    /// Copies of the hit effect that are alive now.
    [[nodiscard]] int LiveEffects();

private:
    static SessionConfig Config(MemoryTraceSink* sink, uint64_t seed, bool autoplay);

    MemoryTraceSink m_sink; // first: the session writes into it until it is gone
    GameSession m_session;
    double m_runStart = 0.0;
};

} // namespace snow::test
