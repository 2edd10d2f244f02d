/*
 * Puts an object's canvas back into screen space if something switched it, and ignores objects
 * without a canvas.
 */
#include "platform/ui/overlay_canvas.h"

#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"

namespace snow {

void KeepOverlayCanvas(SceneObject& object) {
    if (auto* canvas = object.GetComponent<Canvas>(); canvas && canvas->renderMode != CanvasRenderMode::ScreenSpace) {
        canvas->renderMode = CanvasRenderMode::ScreenSpace;
    }
}

} // namespace snow
