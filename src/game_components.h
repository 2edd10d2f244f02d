#pragma once

#include "platform/assets/scene_loader.h"

namespace snow {

/// Registers every component type the scene file can name: the engine's and the game's.
void RegisterGameComponents();

/// What the game's scene must hold for the game to start.
SceneRequirements GameSceneRequirements();

} // namespace snow
