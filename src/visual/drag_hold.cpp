/*
 * Compares the held collider's object with the flag kept from the last frame to find the frame a
 * hold begins, and only then writes the offset that the drag component adds to the pointer.
 */
#include "visual/drag_hold.h"

#include "platform/engine/engine.h"
#include "platform/physics/box_trigger.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui_input.h"
#include "visual/ui_drag_object.h"

namespace snow {

void DragHold::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("holding", m_holding);
}

void DragHold::OnFrame() {
    Engine& engine = Engine::Get();
    const BoxTrigger* held = engine.GetUi().HeldCollider();
    const bool holding = held && &held->Object() == &Object();
    if (holding && !m_holding) {
        if (auto* drag = Object().GetComponent<UIDragObject>()) {
            const Vec2 pointer = engine.GetUi().PointerInSpaceOf(Object());
            const Vec3 at = Object().Position();
            drag->UseOffset = true;
            // An object at x 5 taken with the pointer at x 3 gets offset 2, so the drag's pointer
            // plus offset gives 5 again.
            drag->offset = {at.x - pointer.x, at.y - pointer.y};
        }
    }
    m_holding = holding;
}

} // namespace snow
