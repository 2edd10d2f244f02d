/*
 * Walks the object's tree once and adds one offset to sprite renderers and another to canvases.
 * Because offsets are added, not assigned, sprites keep their order among themselves, and a second
 * walk would raise everything again.
 */
#include "visual/panel_depth_manager.h"

#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"

namespace snow {

namespace {
void Shift(SceneObject& o, int32_t spriteOffset, int32_t canvasOffset) {
    for (const auto& c : o.Components()) {
        if (c->IsDestroyed()) {
            continue;
        }
        if (auto* sprite = dynamic_cast<SpriteRenderer*>(c.get())) {
            sprite->sortingOrder += spriteOffset;
        } else if (auto* canvas = dynamic_cast<Canvas*>(c.get())) {
            canvas->sortingOrder += canvasOffset;
        }
    }
    for (SceneObject* child : o.Children()) {
        Shift(*child, spriteOffset, canvasOffset);
    }
}
} // namespace

void PanelDepthManager::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("Sprite_Depth_Offset", Sprite_Depth_Offset);
    r.field("Canvas_Depth_Offset", Canvas_Depth_Offset);
    r.field("inHundreds", inHundreds);
}

void PanelDepthManager::OnFirstFrame() {
    // The fields themselves are scaled, so an offset of 3 reads 300 from here on.
    if (inHundreds) {
        Sprite_Depth_Offset *= 100;
        Canvas_Depth_Offset *= 100;
    }
    Shift(Object(), Sprite_Depth_Offset, Canvas_Depth_Offset);
}

} // namespace snow
