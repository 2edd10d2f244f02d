/*
 * Swings the camera's view offset along two waves that fade out. m_applied remembers this
 * component's share of the offset, so each frame swaps the old share for the new one and leaves
 * what others added. Shake starts a run, and Settle takes the share off when it ends.
 */
#include "visual/camera_shake.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/ui/ui.h"

namespace snow {

namespace {
// Two unrelated frequencies (turns per second) draw an irregular path without touching the game's random numbers,
// which the run's own draws depend on.
constexpr float kFrequencyX = 23.0f;
constexpr float kFrequencyY = 17.0f;
} // namespace

void CameraShake::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("amplitude", amplitude);
    r.field("duration", duration);
    r.field("decay", decay);
    r.field("playOnEnable", playOnEnable);
    r.field("elapsed", m_elapsed);
    r.field("shaking", m_shaking);
    r.handler("Shake", &CameraShake::Shake);
}

void CameraShake::OnEnable() {
    if (playOnEnable) {
        Shake();
    }
}

void CameraShake::Shake() {
    // A shake still running comes off the camera it was applied to before m_camera may change.
    Settle();
    m_camera = Engine::Get().MainCamera();
    m_elapsed = 0.0f;
    m_shaking = m_camera && duration > 0.0f;
}

void CameraShake::OnFrame() {
    if (!m_shaking) {
        return;
    }
    Camera* camera = m_camera.Get();
    m_elapsed += Time::DeltaTime();
    if (!camera || m_elapsed >= duration) {
        Settle();
        return;
    }
    // With the default values, halfway through gives 0.12 * 0.5^2 = 0.03 world units. The check
    // above keeps the base above zero, as a fractional decay needs.
    const float strength = amplitude * std::pow(1.0f - m_elapsed / duration, decay);
    const Vec2 next{strength * std::sin(2.0f * kPi * kFrequencyX * m_elapsed),
                    strength * std::cos(2.0f * kPi * kFrequencyY * m_elapsed)};
    camera->viewOffset = {camera->viewOffset.x - m_applied.x + next.x, camera->viewOffset.y - m_applied.y + next.y};
    m_applied = next;
}

void CameraShake::Settle() {
    if (Camera* camera = m_camera.Get()) {
        camera->viewOffset = {camera->viewOffset.x - m_applied.x, camera->viewOffset.y - m_applied.y};
    }
    m_applied = {};
    m_shaking = false;
}

} // namespace snow
