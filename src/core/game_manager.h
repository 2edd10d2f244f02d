#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/navigation_manager.h"
#include "core/singleton.h"

namespace snow {

/// A parameterless callback with a name, so that `dump` can show what a callback list holds.
struct NamedCallback {
    std::string name;
    std::function<void()> call;
};

template <>
struct DumpTraits<std::vector<NamedCallback>> {
    static void Write(const std::vector<NamedCallback>& v, JsonWriter& w);
};
template <>
struct DumpTraits<NavigationManager> {
    static void Write(const NavigationManager& v, JsonWriter& w);
};

/// What several screens share for the app's whole lifetime: the start state, the per-scene navigation stacks,
/// the counters that pace the ad-free offer and the rate-us prompt, the lane and hit flags of a run, the lives
/// left and the game-over quotes. Seeds the preferences on its first frame; Space (released) takes a screenshot.
class GameManager final : public Singleton<GameManager> {
    SNOW_COMPONENT(GameManager)
public:
    using GameState = snow::GameState;

    void reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    /// Mirrors the menu manager's top state into Stack_Peek.
    void OnGameStateChanged();

    GameState initialState = GameState::MainMenuScene;
    GameState Stack_Peek = GameState::MainMenuScene;
    NavigationManager navigationManager;
    std::vector<NamedCallback> GameStateChanged;
    int32_t GamePlayCount = 0;
    bool Call_Rate_Us = false;
    int32_t carRow = 0;   ///< lane of the vehicle: 0 centre, 1 left, -1 right
    bool isCarHit = false; ///< the lane change under way is a knock-aside
    std::vector<std::string> quotes;
    int32_t lifeHit = 0;
    int32_t AdFree = 0;
    int32_t FeedBack = 0;

    static constexpr const char* kScreenshotFile = "SomeLevel6.PNG";
};

} // namespace snow
