#pragma once

#include <span>

#include "core/game_state.h"

namespace snow {

/// The screens that most likely come next after `shown` in the game's flow: from the title the story, the run and
/// the store; from the story the run; from every other screen the title (a run's panels stand under the run's own
/// screen). Their pictures are made ready while `shown` is up.
[[nodiscard]] std::span<const GameState> ScreensAfter(GameState shown);

} // namespace snow
