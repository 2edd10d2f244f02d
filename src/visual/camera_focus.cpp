#include "visual/camera_focus.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"
#include "platform/ui/view.h"
#include "visual/camera_zoom.h"
#include "visual/extension_methods.h"

namespace snow {

namespace {
// How long the camera zoom takes to arrive, in seconds of scaled time, and two of the longest frames more: it
// notices its arrival on the frame after, and a zoom out called before that would start from home and jump there.
constexpr float kZoomMove = 1.25f;
constexpr float kArrivalMargin = 0.2f;
} // namespace

void CameraFocus::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("target", target);
    r.field("size", size);
    r.field("hold", hold);
    r.field("keepInView", keepInView);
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
    const Vec2 aim = Aim(SpaceToWorld(SpaceOf(on), {p.x, p.y}));
    if (!m_returning) {
        m_screenCanvases.clear();
        Engine::Get().GetScene().ForEach([this](SceneObject* o) {
            if (auto* canvas = o->GetComponent<Canvas>();
                canvas && canvas->renderMode == CanvasRenderMode::ScreenSpace) {
                m_screenCanvases.emplace_back(canvas);
            }
        });
    }
    m_returning = false;
    ExtensionMethods::ZoomIn(*camera, {aim.x, aim.y, 0.0f}, size);
    m_focused = true;
    ScheduleCall("Return", kZoomMove + kArrivalMargin + hold);
}

Vec2 CameraFocus::Aim(Vec2 world) const {
    if (!keepInView || size >= kHomeOrthographicSize) {
        return world;
    }
    // The home view is the virtual screen around the origin; the close-up shows the same shape, `size` high.
    const float aspect = kHalfScreenWidth / kHalfScreenHeight;
    const float roomY = kHomeOrthographicSize - size;
    const float roomX = roomY * aspect;
    return {std::clamp(world.x, -roomX, roomX), std::clamp(world.y, -roomY, roomY)};
}

void CameraFocus::Return() {
    if (!m_focused) {
        return;
    }
    m_focused = false;
    CancelCall("Return");
    if (Camera* camera = Engine::Get().MainCamera()) {
        ExtensionMethods::ZoomOut(*camera);
        m_returning = true;
    }
}

void CameraFocus::OnFrame() {
    if (!m_returning) {
        return;
    }
    const Camera* camera = Engine::Get().MainCamera();
    if (!camera || !camera->Object().GetComponent<CameraZoom>()) {
        RestoreCanvases();
    }
}

void CameraFocus::OnDestroyed() {
    Return();
    RestoreCanvases();
}

void CameraFocus::RestoreCanvases() {
    for (const Ref<Canvas>& canvas : m_screenCanvases) {
        if (Canvas* c = canvas.Get()) {
            c->renderMode = CanvasRenderMode::ScreenSpace;
        }
    }
    m_screenCanvases.clear();
    m_returning = false;
}

} // namespace snow
