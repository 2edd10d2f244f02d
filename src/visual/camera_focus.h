#pragma once

#include <utility>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/math_types.h"
#include "platform/scene/ref.h"
#include "platform/ui/ui.h"

namespace snow {

/// Zooms the main camera onto `target` (its own object when none) as soon as it is shown, and sends it home
/// `hold` seconds of scaled time after it has arrived. Whatever ends it early (a hide, a destroy) still sends the
/// camera home, so a screen left in the middle never leaves the view zoomed. The zoom puts every canvas in world
/// space; those that were in screen space go back once the camera is home (or when the focus goes), so that a later
/// shake of the camera does not move the screens' own layers.
class CameraFocus final : public Behaviour {
    SNOW_COMPONENT(CameraFocus)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnEnable() override;
    void OnFrame() override;
    void OnDestroyed() override;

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
    void RestoreCanvases();

    std::vector<Ref<Canvas>> m_screenCanvases;
    bool m_focused = false;
    bool m_returning = false;
};

} // namespace snow
