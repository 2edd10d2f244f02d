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
/// camera home, so a screen left in the middle never leaves the view zoomed; a destroyed focus (its screen gave way
/// to a new run or the title) puts the camera home at once, so the next screen never starts zoomed.
///
/// The close-up enlarges the layers on show when it begins: the zoom puts every canvas in world space, and the
/// focus keeps in screen space every canvas that was hidden then or came later (a game-over panel, the pause
/// panel, a popup), so that those enter at their own size from their first frame. The layers it enlarged go back
/// to screen space once the camera is home (or when the focus goes), so that a later shake of the camera does not
/// move the screens' own layers.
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
    void Zoom(Camera& camera, Vec2 aim);
    void KeepPanelsOnScreen();
    void RestoreCanvases();

    /// In screen space and on show when the close-up began: the layers it enlarges.
    std::vector<Ref<Canvas>> m_zoomed;
    /// In world space by the scene's own choice when the close-up began.
    std::vector<Ref<Canvas>> m_sceneWorld;
    bool m_focused = false;
    bool m_returning = false;
};

} // namespace snow
