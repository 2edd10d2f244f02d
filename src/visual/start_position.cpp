/*
 * Writes one stored position to the object, in local or world coordinates. Apply is also a named
 * handler, so it can be repeated on demand.
 */
#include "visual/start_position.h"

#include "platform/scene/scene_object.h"

namespace snow {

void StartPosition::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("position", position);
    r.field("local", local);
    r.handler("Apply", &StartPosition::Apply);
}

void StartPosition::Apply() {
    if (local) {
        Object().SetLocalPosition(position);
    } else {
        Object().SetPosition(position);
    }
}

} // namespace snow
