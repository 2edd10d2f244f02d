#pragma once

namespace snow {

class SceneObject;

/// Keeps the canvas on `object` in screen space. The providers' layers (ads, notices) stand for views the
/// platform draws above the game, so a game-wide switch of every canvas to world space (a camera close-up) must
/// not carry them along.
void KeepOverlayCanvas(SceneObject& object);

} // namespace snow
