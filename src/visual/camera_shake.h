#pragma once

#include "platform/scene/behaviour.h"
#include "platform/scene/math_types.h"
#include "platform/scene/ref.h"

namespace snow {

class Camera;

/// Shakes the main camera's view for `duration` seconds of scaled time, `amplitude` world units at first and
/// fading as (1 - elapsed / duration) ^ `decay`. Only the camera's view offset moves, so the shake adds to a zoom
/// or any other move of the camera and leaves it exactly where it was. Starts when enabled if `playOnEnable`.
class CameraShake final : public Behaviour {
    SNOW_COMPONENT(CameraShake)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnEnable() override;
    void OnFrame() override;
    void OnDisable() override { Settle(); }
    void OnDestroyed() override { Settle(); }

    void Shake();
    [[nodiscard]] bool IsShaking() const { return m_shaking; }

    float amplitude = 0.12f;
    float duration = 0.35f;
    float decay = 2.0f;
    bool playOnEnable = true;

private:
    /// Takes this shake's share back off the camera's view.
    void Settle();

    Ref<Camera> m_camera;
    Vec2 m_applied;
    float m_elapsed = 0.0f;
    bool m_shaking = false;
};

} // namespace snow
