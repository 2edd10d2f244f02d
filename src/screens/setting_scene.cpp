/*
 * Stored preferences are the source of truth here, and the two flags only mirror them. A press
 * writes the opposite of its flag, saves, then reads the stored value back to refresh both labels
 * and the flag.
 */
#include "screens/setting_scene.h"

#include <string_view>

#include "audio/sound_manager.h"
#include "core/preference_keys.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "screens/back_to_title.h"

namespace snow {

namespace {

void ShowStored(std::string_view key, const ObjectRef& onText, const ObjectRef& offText, bool& flag) {
    const int32_t value = Prefs::GetInt(key);
    if (value != 0 && value != 1) {
        return;
    }
    SetActive(onText, value == 1);
    SetActive(offText, value == 0);
    flag = value == 1;
}

void Flip(std::string_view key, bool flag) {
    // With the flag true this stores 0; the display call that follows reads 0, shows the "Off"
    // object and clears the flag, so the next press stores 1.
    Prefs::SetInt(key, flag ? 0 : 1);
    Prefs::Save();
}

} // namespace

void SettingScene::reflect(Reflector& r) {
    BaseMenu::reflect(r);
    r.field("isSoundOn", isSoundOn);
    r.field("isVibrationOn", isVibrationOn);
    r.field("soundOnText", soundOnText);
    r.field("soundOffText", soundOffText);
    r.field("vibrationOnText", vibrationOnText);
    r.field("vibrationOffText", vibrationOffText);
    r.handler("SoundTextDisplay", &SettingScene::SoundTextDisplay);
    r.handler("VibrationTextDisplay", &SettingScene::VibrationTextDisplay);
    r.handler("OnSoundButtonPress", &SettingScene::OnSoundButtonPress);
    r.handler("OnVibrationButtonPress", &SettingScene::OnVibrationButtonPress);
    r.handler("OnStoreBackButtonPress", &SettingScene::OnStoreBackButtonPress);
}

void SettingScene::OnFirstFrame() {
    PlayEffect(&SoundManager::settingclick);
    // Both flags must be filled before the first press: left at false while 1 is stored, a press
    // would store 1 again and seem to do nothing.
    SoundTextDisplay();
    VibrationTextDisplay();
}

void SettingScene::SoundTextDisplay() { ShowStored(pref::kSound, soundOnText, soundOffText, isSoundOn); }

void SettingScene::VibrationTextDisplay() {
    ShowStored(pref::kVibration, vibrationOnText, vibrationOffText, isVibrationOn);
}

void SettingScene::OnSoundButtonPress() {
    Flip(pref::kSound, isSoundOn);
    // Without this read-back the flag would keep its old value and the next press would repeat the
    // same write.
    SoundTextDisplay();
}

void SettingScene::OnVibrationButtonPress() {
    Flip(pref::kVibration, isVibrationOn);
    VibrationTextDisplay();
}

void SettingScene::OnStoreBackButtonPress() { BackToTitleWithAd(); }

} // namespace snow
