#include "visual/camera_zoom.h"

#include <algorithm>

#include "platform/diagnostics/log.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"

namespace snow {

namespace {
// Every move is flattened onto the camera's plane.
constexpr float kCameraZ = -10.0f;
// Of the way per second of scaled time, as two factors: a move takes 1.25 seconds.
constexpr float kSpeed = 0.04f;
constexpr float kSpeedScale = 20.0f;
// Squared distance under which the camera counts as arrived.
constexpr float kArrived = 1e-10f;

float Lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}
} // namespace

void CameraZoom::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("toPosition", toPosition);
    r.field("value", value);
    r.field("initialPos", initialPos);
    r.field("initialvalue", initialvalue);
    r.field("doZoomIn", doZoomIn);
    r.field("t", t);
    r.field("pos_t", pos_t);
    r.field("cache_camera", cache_camera);
    r.field("init_ortho", init_ortho);
    r.field("lastPosition", lastPosition);
    r.handler("ZoomIn", &CameraZoom::ZoomIn);
    r.handler("ZoomOut", &CameraZoom::ZoomOut);
}

void CameraZoom::ZoomIn() {
    t = 0.0f;
    doZoomIn = true;
}

void CameraZoom::ZoomOut() {
    t = 0.0f;
    doZoomIn = false;
}

void CameraZoom::Home() {
    // Before its first frame the camera has not moved yet and the home values are not taken.
    if (HasStarted()) {
        if (Camera* camera = cache_camera.Get()) {
            Object().SetPosition(initialPos);
            camera->orthographicSize = initialvalue;
        }
    }
    Object().GetScene().DestroyComponent(this);
}

void CameraZoom::OnFirstFrame() {
    cache_camera = Object().GetComponent<Camera>();
    initialvalue = cache_camera ? cache_camera->orthographicSize : 0.0f;
    initialPos = Object().Position();
    init_ortho = initialvalue;
    // The first move starts from where the camera stands, not from the origin.
    lastPosition = {initialPos.x, initialPos.y, kCameraZ};
}

void CameraZoom::OnFrame() {
    Camera* camera = cache_camera.Get();
    if (!camera) {
        return;
    }
    const Vec3 goal = doZoomIn ? toPosition : initialPos;
    const float goalSize = doZoomIn ? value : initialvalue;
    const Vec3 current = Object().Position();
    const Vec3 d = current - goal;
    if (d.x * d.x + d.y * d.y + d.z * d.z >= kArrived) {
        Object().SetPosition({Lerp(lastPosition.x, goal.x, pos_t), Lerp(lastPosition.y, goal.y, pos_t), kCameraZ});
        camera->orthographicSize = Lerp(init_ortho, goalSize, t);
        t += Time::DeltaTime() * kSpeed * kSpeedScale;
        pos_t += Time::DeltaTime() * kSpeed * kSpeedScale;
        Log::Info("++++++++++");
        return;
    }
    Log::Info("***********");
    lastPosition = {current.x, current.y, kCameraZ};
    init_ortho = camera->orthographicSize;
    t = 0.0f;
    pos_t = 0.0f;
    if (!doZoomIn) {
        Object().GetScene().DestroyComponent(this);
    }
}

} // namespace snow
