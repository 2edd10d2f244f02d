#pragma once

#include "platform/math_types.h"

#include "platform/behaviour.h"
#include "platform/ref.h"

namespace snow {

/// Zooms the main camera onto `target` (its own object when none) as soon as it is shown, and sends it home
/// `hold` seconds of scaled time after it has arrived. Whatever ends it early (a hide, a destroy) still sends the
/// camera home, so a screen left in the middle never leaves the view zoomed.
class CameraFocus final : public Behaviour {
    SNOW_COMPONENT(CameraFocus)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnEnable() override;
    void OnDestroyed() override { Return(); }

    /// Sends the camera home if this focus has it; once.
    void Return();

    ObjectRef target;
    float size = 3.2f;
    float hold = 0.0f;
    /// Moves the aim just enough that the close-up stays inside what the camera shows at home, so no edge of the
    /// world comes into view.
    bool keepInView = true;

    /// Where the camera aims for a target at `world`.
    [[nodiscard]] Vec2 Aim(Vec2 world) const;

private:
    bool m_focused = false;
};

} // namespace snow
