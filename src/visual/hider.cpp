/*
 * Turns the object's own active state off and on, with both calls registered by name as handlers.
 */
#include "visual/hider.h"

#include "platform/scene/scene_object.h"

namespace snow {

void Hider::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.handler("Hide", &Hider::Hide);
    r.handler("Show", &Hider::Show);
}

void Hider::Hide() {
    Object().SetActive(false);
}

void Hider::Show() {
    Object().SetActive(true);
}

} // namespace snow
