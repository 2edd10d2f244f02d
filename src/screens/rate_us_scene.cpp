/*
 * Handles the rating screen's two buttons: one stores an answer and opens a page, the other pops
 * the menu stack.
 */
#include "screens/rate_us_scene.h"

#include "audio/sound_manager.h"
#include "core/preference_keys.h"
#include "menus/menu_manager.h"
#include "platform/engine/engine.h"

namespace snow {

void RateUsScene::reflect(Reflector& r) {
    BaseMenu::reflect(r);
    r.handler("OnSubitButtonPress", &RateUsScene::OnSubitButtonPress);
    r.handler("OnBackButtonPress", &RateUsScene::OnBackButtonPress);
}

void RateUsScene::OnFirstFrame() { PlayEffect(&SoundManager::settingclick); }

void RateUsScene::OnFrame() {}

void RateUsScene::OnSubitButtonPress() {
    // ShipCollision::GameOver asks only while this is 0, so pressing the button ends its prompts.
    Prefs::SetInt(pref::kFeedBack, 1);
    // Saved before the page opens, since that can take the player out of the game.
    Prefs::Save();
    Engine::Get().GetDevice().OpenUrl(Settings::Get("storePageUrl"));
}

void RateUsScene::OnBackButtonPress() {
    PlayEffect(&SoundManager::backButtonClick);
    if (MenuManager* menus = MenuManager::Instance()) {
        menus->PopMenu();
    }
}

} // namespace snow
