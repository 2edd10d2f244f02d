#pragma once

namespace snow {

/// Registers the engine's own component types (UI, sprites, tweens, triggers, audio, camera) with the registry.
void RegisterEngineComponents();

} // namespace snow
