/*
 * Passes the box's fields to the reflector and computes its rectangle afresh from the object's
 * transform on each call.
 */
#include "platform/physics/box_trigger.h"

#include <cmath>

#include "platform/scene/scene_object.h"

namespace snow {

void BoxTrigger::reflect(Reflector& r) {
    Component::reflect(r);
    r.field("size", size);
    r.field("offset", offset);
}

Rect BoxTrigger::WorldRect() const {
    const SceneObject& o = Object();
    // One positive side is enough to select `size` for both.
    Vec2 base = (size.x > 0.0f || size.y > 0.0f) ? size : o.Size();
    Vec3 scale = o.WorldScale();
    Vec3 centre = o.LocalToWorld({offset.x, offset.y, 0.0f});
    // A mirrored object has a negative scale; width 2 at scale -3 must still give 6.
    return {centre.x, centre.y, std::fabs(base.x * scale.x), std::fabs(base.y * scale.y)};
}

} // namespace snow
