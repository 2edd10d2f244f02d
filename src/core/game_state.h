#pragma once

#include <cstdint>

#include "platform/scene/reflect.h"

namespace snow {

/// Every screen the menu navigation can show.
enum class GameState : int32_t {
    MainMenuScene = 0, ///< the run screen
    SelectionScene = 1,
    GamePlayScene = 2,
    ExitPanel = 3,
    DummyScene = 4,
    StartScene = 5, ///< the title screen
    StoreScene = 6,
    SettingScene = 7,
    RateUs = 8,
    Cinimatics = 9, ///< the intro cinematic
};

template <>
struct EnumTraits<GameState> {
    static const EnumInfo& Info();
};

} // namespace snow
