#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/scene/math_types.h"
#include "platform/scene/object_id.h"
#include "platform/ui/input.h"

namespace snow {

class Button;
class Engine;
class SceneObject;

/// A player bot. It looks only at what a player sees (where things are on screen, their tags, whether they are
/// shown) and acts only as a player does: the lane buttons through their keys, every other button by a tap at its
/// position. During a run it watches the hurdles and the fuel coming down the lanes and changes lanes to dodge
/// the one and catch the other; on any other screen (game over, title, story, rate-us) it taps the button that
/// leads to the next run. Call Step before every frame.
class Autoplayer {
public:
    /// `slip` is the chance that the bot hesitates for a moment instead of changing lanes; 0 plays as well
    /// as it can. Its hesitations come from its own generator, so the game's random draws stay as they are.
    explicit Autoplayer(Engine& engine, float slip = 0.0f, uint32_t seed = 1);

    /// Looks at the last frame and feeds this frame's input.
    void Step();

    /// Runs started from the game-over panel's play button.
    [[nodiscard]] int32_t RunsRestarted() const { return m_runsRestarted; }
    [[nodiscard]] int32_t LanePresses() const { return m_lanePresses; }
    [[nodiscard]] int32_t Taps() const { return m_taps; }
    /// Whether the last Step looked at a run under way (a vehicle on the road, time running).
    [[nodiscard]] bool SteeredRun() const { return m_steeredRun; }

private:
    static constexpr size_t kMaxTracked = 64;
    static constexpr int kLanes = 3;

    /// A time window in which something in a lane overlaps the vehicle's height on screen.
    struct Window {
        float enter = 0.0f;
        float exit = 0.0f;
    };
    struct LaneView {
        std::array<Window, 8> danger{};
        size_t dangerCount = 0;
        float fuelEnter = -1.0f; ///< earliest fuel arrival, or below 0 for none
        float fuelExit = -1.0f;
    };
    struct Tracked {
        ObjectId id;
        float y = 0.0f;
        bool seen = false;
    };

    void DriveRun(SceneObject& runScreen);
    void TapThrough();
    /// True while a full-screen ad covers the game: the bot presses its close or skip button when it shows.
    bool WaitOutAd();
    void Press(Key key);
    void Tap(const SceneObject& target);
    /// The clickable button that a player would tap next on this screen, or none.
    [[nodiscard]] Button* NextButton(SceneObject& under) const;
    [[nodiscard]] float PreviousY(ObjectId id, float y, bool& known);
    void ObserveLanes(SceneObject& lanes, const SceneObject& vehicle, float dt);
    [[nodiscard]] int ChooseLane(int current, float dt) const;
    [[nodiscard]] static bool Overlaps(const Window& a, float from, float to);
    [[nodiscard]] float NextChance();

    Engine& m_engine;
    float m_slip = 0.0f;
    uint32_t m_rng = 1;
    std::array<float, kLanes> m_laneX{-200.0f, 0.0f, 200.0f};
    std::array<LaneView, kLanes> m_view{};
    std::array<Tracked, kMaxTracked> m_tracked{};
    size_t m_trackedCount = 0;
    ObjectId m_vehicle;
    float m_vehicleX = 0.0f;
    bool m_vehicleSeen = false;
    Key m_heldKey = Key::Count;
    int m_waitFrames = 0;
    double m_screenSince = -1.0; ///< unscaled time since when the current screen has had nothing to steer
    double m_lastTap = -10.0;
    int32_t m_runsRestarted = 0;
    int32_t m_lanePresses = 0;
    int32_t m_taps = 0;
    bool m_steeredRun = false;
};

} // namespace snow
