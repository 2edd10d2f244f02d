#include "run/cc_cloud_paralax.h"

#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"

namespace snow {

void CC_CloudParalax::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("cloudOne", cloudOne);
    r.field("cloudTwo", cloudTwo);
    r.field("speed", speed);
}

void CC_CloudParalax::OnFrame() {
    ScrollingPlatform(speed);
}

void CC_CloudParalax::ScrollingPlatform(float stepSpeed) {
    SceneObject* one = cloudOne.Get();
    SceneObject* two = cloudTwo.Get();
    if (!one || !two) {
        return;
    }
    const float step = Time::DeltaTime() * stepSpeed;
    Vec3 p = one->LocalPosition();
    one->SetLocalPosition({p.x - step, p.y, 0.0f});
    // The first tile wraps against the second before the second has moved, so the gap is one step too wide until
    // the second tile wraps; that one restores the exact distance, so nothing adds up over time.
    if (one->LocalPosition().x < -kWrapDistance) {
        one->SetLocalPosition({two->LocalPosition().x + kWrapDistance, one->LocalPosition().y, 0.0f});
    }
    p = two->LocalPosition();
    two->SetLocalPosition({p.x - step, p.y, 0.0f});
    if (two->LocalPosition().x < -kWrapDistance) {
        two->SetLocalPosition({one->LocalPosition().x + kWrapDistance, two->LocalPosition().y, 0.0f});
    }
}

} // namespace snow
