/*
 * Moves the object to the pointer while its own collider is held, then limits the result to a
 * range. Dragging works on the object's position and clamping on its local position, so the bounds
 * are relative to the parent.
 */
#include "visual/ui_drag_object.h"

#include <array>
#include <string_view>

#include "platform/engine/engine.h"
#include "platform/physics/box_trigger.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_input.h"

namespace snow {

namespace {
// Below the lower bound gives the lower bound, else above the upper bound the upper one.
float ClampTo(float v, float lo, float hi) {
    return v < lo ? lo : v > hi ? hi : v;
}
} // namespace

const EnumInfo& EnumTraits<ClampType>::Info() {
    static constexpr std::array<std::string_view, 3> names{"X", "Y", "XY"};
    static const EnumInfo info{"ClampType", names};
    return info;
}

void UIDragObject::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("UseOffset", UseOffset);
    r.field("offset", offset);
    r.field("isClamped", isClamped);
    r.field("clampType", clampType);
    r.field("Min_X", Min_X);
    r.field("Max_X", Max_X);
    r.field("Min_Y", Min_Y);
    r.field("Max_Y", Max_Y);
}

void UIDragObject::OnFrame() {
    Drag();
    // Runs after the drag so that it corrects the place just set, and also runs when nothing is
    // held, which keeps an object moved by other code in range.
    if (isClamped) {
        Clamp();
    }
}

void UIDragObject::Drag() {
    Engine& engine = Engine::Get();
    const BoxTrigger* held = engine.GetUi().HeldCollider();
    if (!held || &held->Object() != &Object() || !held->IsEnabled()) {
        return;
    }
    const Vec2 p = engine.GetUi().PointerInSpaceOf(Object());
    // The pointer gives only x and y; the object's own z is carried over.
    Vec3 target{p.x, p.y, Object().Position().z};
    if (UseOffset) {
        target.x += offset.x;
        target.y += offset.y;
    }
    Object().SetPosition(target);
}

void UIDragObject::Clamp() {
    const Vec3 local = Object().LocalPosition();
    float x = local.x;
    float y = local.y;
    switch (clampType) {
    case ClampType::X:
        // With bounds -2 and 2, an x of 3.5 becomes 2 while y stays as it is.
        x = ClampTo(x, Min_X, Max_X);
        break;
    case ClampType::Y:
        y = ClampTo(y, Min_Y, Max_Y);
        break;
    case ClampType::XY:
        x = ClampTo(x, Min_X, Max_X);
        y = ClampTo(y, Min_Y, Max_Y);
        break;
    default:
        return;
    }
    // Local z is written as 0 with every clamp, even when x and y were already in range.
    Object().SetLocalPosition({x, y, 0.0f});
}

} // namespace snow
