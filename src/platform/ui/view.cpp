/*
 * Builds the mappings from world and canvas units to the screen for a camera, and finds which of
 * these spaces an object is in by walking up to its nearest enabled canvas.
 */
#include "platform/ui/view.h"

#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"

namespace snow {

FrameViews FrameViews::Through(const Camera* camera) {
    Vec2 position;
    float size = kHomeOrthographicSize;
    if (camera) {
        const Vec3 p = camera->Object().Position();
        position = {p.x + camera->viewOffset.x, p.y + camera->viewOffset.y};
        // A size of zero or less keeps the home size, so the division below stays valid.
        if (camera->orthographicSize > 0.0f) {
            size = camera->orthographicSize;
        }
    }
    const float perUnit = kHalfScreenHeight / size; // screen units per world unit
    // Puts the camera's position at the screen centre: at x = 2 and size 3.2, perUnit is 200 and
    // the offset -400, so world x = 2 lands on 0.
    const Vec2 offset{-position.x * perUnit, -position.y * perUnit};
    FrameViews v;
    v.world = {perUnit, offset};
    v.worldCanvas = {perUnit / kPixelsPerUnit, offset};
    return v;
}

DrawSpace SpaceOf(const SceneObject& object, DrawSpace withoutCanvas) {
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        // A disabled canvas is passed over and the search goes on to its ancestors.
        if (const auto* canvas = o->GetComponent<Canvas>(); canvas && canvas->IsEnabled()) {
            return canvas->renderMode == CanvasRenderMode::WorldSpace ? DrawSpace::WorldCanvas
                                                                      : DrawSpace::ScreenCanvas;
        }
    }
    return withoutCanvas;
}

Vec2 SpaceToWorld(DrawSpace space, Vec2 p) {
    return space == DrawSpace::World ? p : CanvasToWorld(p);
}

Vec2 WorldToSpace(DrawSpace space, Vec2 world) {
    return space == DrawSpace::World ? world : WorldToCanvas(world);
}

} // namespace snow
