/*
 * Leaves for the title in steps that do not depend on each other, so a missing MenuManager skips
 * the pop but not the advertisement.
 */
#include "screens/back_to_title.h"

#include "audio/sound_manager.h"
#include "core/preference_keys.h"
#include "menus/menu_manager.h"
#include "platform/engine/engine.h"
#include "services/ads_caller_manager.h"

namespace snow {

void BackToTitleWithAd() {
    PlayEffect(&SoundManager::backButtonClick);
    if (MenuManager* menus = MenuManager::Instance()) {
        menus->PopMenuToState(GameState::StartScene);
    }
    if (Prefs::GetInt(pref::kRemoveAd) == 0) {
        if (AdsCallerManager* ads = AdsCallerManager::Instance) {
            ads->LevelCompleteAdCall();
        }
    }
}

} // namespace snow
