#include "visual/camera_focus.h"

#include "platform/engine.h"
#include "platform/scene_object.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "visual/extension_methods.h"

namespace snow {

namespace {
// How long the camera zoom takes to arrive, in seconds of scaled time.
constexpr float kZoomMove = 1.25f;
} // namespace

void CameraFocus::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("target", target);
    r.field("size", size);
    r.field("hold", hold);
    r.field("focused", m_focused);
    r.handler("Return", &CameraFocus::Return);
}

void CameraFocus::OnEnable() {
    Camera* camera = Engine::Get().MainCamera();
    if (!camera || m_focused) {
        return;
    }
    const SceneObject& on = target ? *target.Get() : Object();
    const Vec3 p = on.Position();
    const Vec2 world = SpaceToWorld(SpaceOf(on), {p.x, p.y});
    ExtensionMethods::ZoomIn(*camera, {world.x, world.y, 0.0f}, size);
    m_focused = true;
    ScheduleCall("Return", kZoomMove + hold);
}

void CameraFocus::Return() {
    if (!m_focused) {
        return;
    }
    m_focused = false;
    CancelCall("Return");
    if (Camera* camera = Engine::Get().MainCamera()) {
        ExtensionMethods::ZoomOut(*camera);
    }
}

} // namespace snow
