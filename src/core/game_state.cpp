/*
 * Supplies the printable names of the screen states.
 */
#include "core/game_state.h"

#include <array>

namespace snow {

const EnumInfo& EnumTraits<GameState>::Info() {
    // Looked up by enumerator value: SettingScene = 7 is the eighth name, so order must match the
    // enum.
    static constexpr std::array<std::string_view, 10> names{
        "MainMenuScene", "SelectionScene", "GamePlayScene", "ExitPanel",    "DummyScene",
        "StartScene",    "StoreScene",     "SettingScene",  "RateUs",       "Cinimatics"};
    static const EnumInfo info{"GameState", names};
    return info;
}

} // namespace snow
