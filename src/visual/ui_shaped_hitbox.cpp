/*
 * On the first frame, gives the image on the same object an alpha threshold for pointer hits, or
 * logs an error without one.
 */
#include "visual/ui_shaped_hitbox.h"

#include "platform/diagnostics/log.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"

namespace snow {

namespace {
constexpr float kVisibleAlpha = 0.1f;
}

void UIShapedHitbox::OnFirstFrame() {
    if (auto* image = Object().GetComponent<Image>()) {
        image->alphaHitThreshold = kVisibleAlpha;
    } else {
        Log::Error("UIShapedHitbox on " + Object().Name() + ": no image to shape");
    }
}

} // namespace snow
