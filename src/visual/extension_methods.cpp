/*
 * Carries out small one-off operations on tweens, cameras, sprites and scales by finding the
 * helper component on the target's object, filling in its fields and then calling it. The class
 * holds no state of its own: what a call sets stays in those components. When the needed component
 * can't be used, the sprite calls and the zoom out log an error, whereas the zoom in adds what it
 * needs.
 */
#include "visual/extension_methods.h"

#include "platform/diagnostics/log.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/time/tween.h"
#include "platform/ui/ui.h"
#include "visual/camera_zoom.h"
#include "visual/custom_sprite.h"

namespace snow {

namespace {
constexpr float kCameraZ = -10.0f;
constexpr const char* kNoCustomSprite = "No Custom Sprite Component Found..";

// Tests each component by type, so an object carrying several canvases has them all switched. A
// repeated call only sets the same mode again.
void EveryCanvasToWorldSpace() {
    Engine::Get().GetScene().ForEach([](SceneObject* o) {
        for (const auto& c : o->Components()) {
            if (auto* canvas = dynamic_cast<Canvas*>(c.get())) {
                canvas->renderMode = CanvasRenderMode::WorldSpace;
            }
        }
    });
}

// Null stands for both a missing and a disabled component, so callers log the same error for
// either and leave the sprite as it was.
CustomSprite* EnabledCustomSprite(const SpriteRenderer& sp) {
    auto* custom = sp.Object().GetComponent<CustomSprite>();
    return custom && custom->IsEnabled() ? custom : nullptr;
}
} // namespace

void ExtensionMethods::ResetAndPlay(TweenBase& tween) {
    tween.ResetToBeginning();
    tween.PlayForward();
}

void ExtensionMethods::ZoomIn(Camera& main, Vec3 position, float value) {
    EveryCanvasToWorldSpace();
    auto* zoom = main.Object().GetComponent<CameraZoom>();
    if (!zoom) {
        zoom = main.Object().AddComponent<CameraZoom>();
    }
    // Only x and y of the given position count: (3, 4, 7) becomes (3, 4, -10). The target and size
    // are written before the call that starts the zoom.
    zoom->toPosition = {position.x, position.y, kCameraZ};
    zoom->value = value;
    zoom->ZoomIn();
}

void ExtensionMethods::ZoomOut(Camera& main) {
    EveryCanvasToWorldSpace();
    if (auto* zoom = main.Object().GetComponent<CameraZoom>()) {
        zoom->ZoomOut();
    } else {
        Log::Error("ZoomOut: the camera " + main.Object().Name() + " has no CameraZoom");
    }
}

void ExtensionMethods::MakePixelPerfect(SpriteRenderer& _sp) {
    CustomSprite* custom = EnabledCustomSprite(_sp);
    if (!custom) {
        Log::Error(kNoCustomSprite);
        return;
    }
    const Vec2 size = _sp.SpriteSize();
    custom->height = size.y * kPixelsPerUnit;
    custom->width = size.x * kPixelsPerUnit;
    custom->PixelPerfect();
}

void ExtensionMethods::MakeCustomPixel(SpriteRenderer& _sp, float width, float height) {
    CustomSprite* custom = EnabledCustomSprite(_sp);
    if (!custom) {
        Log::Error(kNoCustomSprite);
        return;
    }
    custom->customPixelVector = {width, height};
    custom->CustomPixel();
}

void ExtensionMethods::XScaleSetter(SceneObject& transform, float x) {
    // The whole scale is read and written back so that y and z keep their values.
    Vec3 s = transform.LocalScale();
    s.x = x;
    transform.SetLocalScale(s);
}

void ExtensionMethods::YScaleSetter(SceneObject& transform, float y) {
    Vec3 s = transform.LocalScale();
    s.y = y;
    transform.SetLocalScale(s);
}

float ExtensionMethods::XScaleGetter(const SceneObject& transform) {
    return transform.LocalScale().x;
}

float ExtensionMethods::YScaleGetter(const SceneObject& transform) {
    return transform.LocalScale().y;
}

} // namespace snow
