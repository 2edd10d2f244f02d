#pragma once

#include "platform/assets/scene_loader.h"

namespace snow {

/// What the loading screen's scene (`loading.json`) may hold: pictures, texts, a camera, the progress bar and what
/// animates them, and nothing of the game. Its engine is its own, but a manager in it (sound, game, menus) would
/// still take the game's singletons and stand in for the game's own, silencing or stalling the game behind it.
SceneRequirements LoadingSceneRequirements();

} // namespace snow
