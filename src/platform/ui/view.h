#pragma once

#include <cstdint>

#include "platform/scene/math_types.h"

namespace snow {

class Camera;
class Scene;
class SceneObject;

/// Virtual screen units (the 720 x 1280 screen, centre origin, y up) per world unit, and the pixels of a sprite's
/// picture per world unit: a sprite outside any canvas is its native size over this many units.
constexpr float kPixelsPerUnit = 100.0f;
/// Half the virtual screen's width and height.
constexpr float kHalfScreenWidth = 360.0f;
constexpr float kHalfScreenHeight = 640.0f;
/// The orthographic size that shows the virtual screen exactly, one world unit to a hundred screen units.
constexpr float kHomeOrthographicSize = kHalfScreenHeight / kPixelsPerUnit;

/// The coordinate space an object's positions and sizes are in.
enum class DrawSpace : uint8_t {
    ScreenCanvas, ///< under a screen-space canvas: virtual screen units, the camera ignored
    WorldCanvas,  ///< under a world-space canvas: canvas units (one per screen unit at home) seen by the camera
    World,        ///< under no canvas: world units seen by the camera
};

/// Maps points of one space to virtual screen units: screen = point * scale + offset. Sizes scale by `scale`.
struct ViewTransform {
    float scale = 1.0f;
    Vec2 offset;

    [[nodiscard]] Vec2 ToScreen(Vec2 p) const { return {p.x * scale + offset.x, p.y * scale + offset.y}; }
    [[nodiscard]] Vec2 FromScreen(Vec2 s) const { return {(s.x - offset.x) / scale, (s.y - offset.y) / scale}; }
};

/// The three mappings of one frame. A canvas is laid out the same way in either mode (its units a hundredth of a
/// world unit around the world origin); the mode only says whether the live camera or the camera at home sees it,
/// so a world-space canvas looks exactly like a screen-space one until the camera moves.
struct FrameViews {
    ViewTransform screenCanvas;
    ViewTransform worldCanvas;
    ViewTransform world;

    /// The views through `camera`, or through a camera at home when there is none.
    [[nodiscard]] static FrameViews Through(const Camera* camera);
    [[nodiscard]] const ViewTransform& Of(DrawSpace space) const {
        return space == DrawSpace::ScreenCanvas ? screenCanvas : space == DrawSpace::WorldCanvas ? worldCanvas : world;
    }
};

/// The space of an object: that of its nearest enabled canvas (itself included), else `withoutCanvas`. Sprite
/// renderers and colliders under no canvas are in the world; UI elements under none are laid out as on a
/// screen-space canvas.
[[nodiscard]] DrawSpace SpaceOf(const SceneObject& object, DrawSpace withoutCanvas = DrawSpace::World);

/// Canvas units to world units and back (the same for both render modes).
[[nodiscard]] inline Vec2 CanvasToWorld(Vec2 canvas) {
    return {canvas.x / kPixelsPerUnit, canvas.y / kPixelsPerUnit};
}
[[nodiscard]] inline Vec2 WorldToCanvas(Vec2 world) {
    return {world.x * kPixelsPerUnit, world.y * kPixelsPerUnit};
}

/// A point of an object's own space (its `Position()` units) in world units, and back.
[[nodiscard]] Vec2 SpaceToWorld(DrawSpace space, Vec2 p);
[[nodiscard]] Vec2 WorldToSpace(DrawSpace space, Vec2 world);

} // namespace snow
