#pragma once

#include "platform/scene/math_types.h"

namespace snow {

class Camera;
class SceneObject;
class SpriteRenderer;
class TweenBase;

/// Static helpers that act on the engine component or object given first.
class ExtensionMethods {
public:
    ExtensionMethods() = delete;

    /// Puts the tween back at its start (its `from` value applied at once), then plays it forwards.
    static void ResetAndPlay(TweenBase& tween);

    /// Switches every canvas of the scene to world space and glides the camera to `position` (at z = -10) and the
    /// orthographic size `value`, through the `CameraZoom` on its object (added when there is none).
    static void ZoomIn(Camera& main, Vec3 position, float value);
    /// Switches every canvas to world space and sends the camera's `CameraZoom` home; logs an error without one.
    static void ZoomOut(Camera& main);

    /// Sizes the sprite to its own pixels through the enabled `CustomSprite` on its object.
    static void MakePixelPerfect(SpriteRenderer& _sp);
    /// Sizes the sprite to `width` by `height` pixels through the enabled `CustomSprite` on its object.
    static void MakeCustomPixel(SpriteRenderer& _sp, float width, float height);

    static void XScaleSetter(SceneObject& transform, float x);
    static void YScaleSetter(SceneObject& transform, float y);
    [[nodiscard]] static float XScaleGetter(const SceneObject& transform);
    [[nodiscard]] static float YScaleGetter(const SceneObject& transform);
};

} // namespace snow
