#pragma once

#include "menus/base_menu.h"
#include "platform/scene/ref.h"

namespace snow {

/// The sound and vibration switches. Each label pair follows the stored value (1 shows the "On" object), and a
/// press writes the opposite of the flag last shown, so a stored value other than 0 or 1 changes neither label
/// nor flag until a press overwrites it. Escape goes back through the base menu, without sound or advertisement.
class SettingScene final : public BaseMenu {
    SNOW_COMPONENT(SettingScene)
public:
    void reflect(Reflector& r) override;
    void OnFirstFrame() override;

    void SoundTextDisplay();
    void VibrationTextDisplay();
    void OnSoundButtonPress();
    void OnVibrationButtonPress();
    void OnStoreBackButtonPress();

    bool isSoundOn = false;
    bool isVibrationOn = false;
    ObjectRef soundOnText;
    ObjectRef soundOffText;
    ObjectRef vibrationOnText;
    ObjectRef vibrationOffText;
};

} // namespace snow
