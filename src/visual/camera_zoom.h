#pragma once

#include "platform/scene/behaviour.h"
#include "platform/scene/math_types.h"
#include "platform/scene/ref.h"

namespace snow {

class Camera;

/// Glides the camera on its object to `toPosition` and the orthographic size `value`, or back home, at 0.8 of the
/// way per second of scaled time. Added on demand by `ExtensionMethods::ZoomIn`; it destroys itself once home.
/// Logs one line every frame while it exists: "++++++++++" moving, "***********" at rest.
class CameraZoom final : public Behaviour {
    SNOW_COMPONENT(CameraZoom)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnFirstFrame() override;
    void OnFrame() override;

    /// Heads for the target; the size interpolation starts again, the position one continues.
    void ZoomIn();
    /// Heads home; the size interpolation starts again, the position one continues.
    void ZoomOut();
    /// Puts the camera home at once and removes this behaviour, for a view that must not glide (a new screen).
    void Home();

    Vec3 toPosition;
    float value = 0.0f;
    Vec3 initialPos;
    float initialvalue = 0.0f;

private:
    bool doZoomIn = false;
    float t = 0.0f;
    float pos_t = 0.0f;
    Ref<Camera> cache_camera;
    float init_ortho = 0.0f;
    Vec3 lastPosition;
};

} // namespace snow
