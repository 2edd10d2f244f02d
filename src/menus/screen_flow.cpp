/*
 * Picks, from fixed tables, the screens to expect after a given one; a state without a table of
 * its own leads back to the title.
 */
#include "menus/screen_flow.h"

#include <array>

namespace snow {

std::span<const GameState> ScreensAfter(GameState shown) {
    // Static, because the returned span merely points at the array.
    static constexpr std::array<GameState, 3> kFromTitle{GameState::Cinimatics, GameState::MainMenuScene,
                                                         GameState::StoreScene};
    static constexpr std::array<GameState, 1> kFromStory{GameState::MainMenuScene};
    static constexpr std::array<GameState, 1> kHome{GameState::StartScene};
    switch (shown) {
    case GameState::StartScene:
        return kFromTitle;
    case GameState::Cinimatics:
        return kFromStory;
    default:
        return kHome;
    }
}

} // namespace snow
