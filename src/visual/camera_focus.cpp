/*
 * Takes the main camera to a close-up and back while keeping track of which canvases the zoom may
 * enlarge. OnEnable sorts the canvases, starts the zoom and schedules Return; Return starts the
 * way home, and OnFrame waits for the arrival before it restores the canvases. m_focused holds
 * from the zoom in until Return, m_returning from then until the camera is home.
 */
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
    // Enabled again on the way home, the focus keeps its first lists: the enlarged layers are
    // still in world space, and a new look would take them for the scene's own. The lists must
    // also be filled before Zoom changes the render modes.
    if (!m_returning) {
        m_zoomed.clear();
        m_sceneWorld.clear();
        Engine::Get().GetScene().ForEach([this](SceneObject* o) {
            if (auto* canvas = o->GetComponent<Canvas>()) {
                if (canvas->renderMode == CanvasRenderMode::WorldSpace) {
                    m_sceneWorld.emplace_back(canvas);
                } else if (o->ActiveInHierarchy() && canvas->IsEnabled()) {
                    m_zoomed.emplace_back(canvas);
                }
            }
        });
    }
    m_returning = false;
    Zoom(*camera, aim);
    m_focused = true;
    // With a hold of 2 the close-up ends after 1.25 + 0.2 + 2 = 3.45 seconds.
    ScheduleCall("Return", kZoomMove + kArrivalMargin + hold);
}

void CameraFocus::Zoom(Camera& camera, Vec2 aim) {
    ExtensionMethods::ZoomIn(camera, {aim.x, aim.y, 0.0f}, size);
    KeepPanelsOnScreen();
}

void CameraFocus::KeepPanelsOnScreen() {
    const auto among = [](const std::vector<Ref<Canvas>>& list, const Canvas* canvas) {
        return std::any_of(list.begin(), list.end(), [canvas](const Ref<Canvas>& r) { return r.Get() == canvas; });
    };
    Engine::Get().GetScene().ForEach([&](SceneObject* o) {
        for (const auto& c : o->Components()) {
            auto* canvas = dynamic_cast<Canvas*>(c.get());
            // A world-space canvas in neither list was hidden at the start or came later, so only
            // the zoom can have moved it there.
            if (canvas && canvas->renderMode == CanvasRenderMode::WorldSpace && !among(m_zoomed, canvas) &&
                !among(m_sceneWorld, canvas)) {
                canvas->renderMode = CanvasRenderMode::ScreenSpace;
            }
        }
    });
}

Vec2 CameraFocus::Aim(Vec2 world) const {
    // A size above the home size would make the room below negative, and std::clamp needs its low
    // bound no greater than its high one.
    if (!keepInView || size >= kHomeOrthographicSize) {
        return world;
    }
    // The home view is the virtual screen around the origin; the close-up shows the same shape, `size` high.
    const float aspect = kHalfScreenWidth / kHalfScreenHeight;
    // The centre may move by the difference of the two half heights: with a home size of 5 and a
    // size of 3.2, a target at y = 4 is aimed at y = 1.8.
    const float roomY = kHomeOrthographicSize - size;
    const float roomX = roomY * aspect;
    return {std::clamp(world.x, -roomX, roomX), std::clamp(world.y, -roomY, roomY)};
}

void CameraFocus::Return() {
    if (!m_focused) {
        return;
    }
    m_focused = false;
    // After an early Return the scheduled call would still be pending and could cut a later
    // close-up short.
    CancelCall("Return");
    if (Camera* camera = Engine::Get().MainCamera()) {
        ExtensionMethods::ZoomOut(*camera);
        KeepPanelsOnScreen();
        m_returning = true;
    }
}

void CameraFocus::OnFrame() {
    if (!m_returning) {
        return;
    }
    const Camera* camera = Engine::Get().MainCamera();
    // CameraZoom removes itself once home, so its absence marks the arrival; a lost camera ends
    // the wait too.
    if (!camera || !camera->Object().GetComponent<CameraZoom>()) {
        RestoreCanvases();
    }
}

void CameraFocus::OnDestroyed() {
    // Read before the flags are cleared, so that a focus that has already finished leaves another
    // one's zoom alone.
    const bool zoomed = m_focused || m_returning;
    m_focused = false;
    CancelCall("Return");
    if (Camera* camera = Engine::Get().MainCamera(); camera && zoomed) {
        if (auto* zoom = camera->Object().GetComponent<CameraZoom>()) {
            zoom->Home();
        }
    }
    RestoreCanvases();
}

void CameraFocus::RestoreCanvases() {
    // Only the enlarged layers change back; the scene's own world-space canvases are merely
    // forgotten.
    for (const Ref<Canvas>& canvas : m_zoomed) {
        if (Canvas* c = canvas.Get()) {
            c->renderMode = CanvasRenderMode::ScreenSpace;
        }
    }
    m_zoomed.clear();
    m_sceneWorld.clear();
    m_returning = false;
}

} // namespace snow
