/*
 * Prepares the game for a new run and routes the title's buttons to other screens. The first frame
 * does the one-time work, while every later frame only watches for Escape and refreshes the two
 * number labels from the stored preferences. Most buttons push a state through the menu manager;
 * the credit and quit popups and the ad-removal offer are objects of this screen that are merely
 * switched on. The manager objects are looked up at each use and may be absent.
 */
#include "screens/start_screen.h"

#include "audio/sound_manager.h"
#include "core/game_manager.h"
#include "core/preference_keys.h"
#include "menus/menu_manager.h"
#include "platform/diagnostics/log.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "services/cloud_one_services.h"
#include "visual/text_buffer.h"

namespace snow {

namespace {

void Push(GameState g) {
    // With no menu manager the button press has no effect.
    if (MenuManager* menus = MenuManager::Instance()) {
        menus->PushMenu(g);
    }
}

} // namespace

void StartScreen::reflect(Reflector& r) {
    BaseMenu::reflect(r);
    r.field("AdfreePopUp", AdfreePopUp);
    r.field("credit", credit);
    r.field("quitPopUp", quitPopUp);
    r.field("bestScore", bestScore);
    r.field("coinCount", coinCount);
    r.handler("AdsFreeRequest", &StartScreen::AdsFreeRequest);
    r.handler("OnPlayButtonPress", &StartScreen::OnPlayButtonPress);
    r.handler("OnStoreButtonPress", &StartScreen::OnStoreButtonPress);
    r.handler("OnSettingButtonPress", &StartScreen::OnSettingButtonPress);
    r.handler("OnRateUsButtonPress", &StartScreen::OnRateUsButtonPress);
    r.handler("OnLeaderBoardPress", &StartScreen::OnLeaderBoardPress);
    r.handler("OnCreditButtonPress", &StartScreen::OnCreditButtonPress);
    r.handler("OnQuitButtonPress", &StartScreen::OnQuitButtonPress);
    r.handler("RemoveAds", &StartScreen::RemoveAds);
}

void StartScreen::OnFirstFrame() {
    AdsFreeRequest();
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->StopBg();
        sound->PlayBackGround(1);
        // The title loop shares its track with the game-over music.
        if (sound->BGz.size() > 3) {
            sound->PlayLooper(sound->BGz[3]);
        } else {
            Log::Error("StartScreen: the sound manager has no fourth background track for the title loop");
        }
    }
    // A run left from its pause menu comes back here with time frozen.
    Time::SetScale(1.0f);
    if (CloudOneServices* board = CloudOneServices::instance) {
        board->SubmitScoreToLeaderBoard(Prefs::GetInt(pref::kHighscore));
    } else {
        Log::Error("StartScreen: no CloudOneServices is registered, the high score is not submitted");
    }
}

void StartScreen::OnFrame() {
    if (Keys::Down(Key::Escape, Object())) {
        SetActive(quitPopUp, true);
    }
    ShowBestAndPurse();
}

void StartScreen::ShowBestAndPurse() {
    // Every frame, since a reward or a purchase may change the purse while the title is up; an unchanged text
    // costs nothing.
    if (Text* best = bestScore.Get()) {
        // The view points into a temporary buffer that lives only until the end of this statement,
        // so it must not be kept in a variable.
        best->SetText(TextBuffer().Add("Best: ").Add(Prefs::GetInt(pref::kHighscore)).Add(" Meters").View());
    }
    if (Text* coins = coinCount.Get()) {
        coins->SetText(TextBuffer().Add(Prefs::GetInt(pref::kCoins)).View());
    }
}

void StartScreen::AdsFreeRequest() {
    GameManager* gm = GameManager::Instance();
    if (!gm) {
        return;
    }
    // The remainder is 0 for counts 0, 3 and 6, so a count still at zero gets the offer too; 1 and
    // 2 do not. A missing preference must read as 0 for the offer to appear.
    if (gm->AdFree % 3 == 0 && Prefs::GetInt(pref::kRemoveAd) == 0) {
        SetActive(AdfreePopUp, true);
    }
}

void StartScreen::OnPlayButtonPress() {
    if (GameManager* gm = GameManager::Instance()) {
        // Each press moves the count that AdsFreeRequest tests, so after an offer at 3 the next
        // comes at 6, provided the title's first frame runs at that count.
        gm->AdFree += 1;
    }
    Push(GameState::Cinimatics);
}

void StartScreen::OnStoreButtonPress() {
    Push(GameState::StoreScene);
}

void StartScreen::OnSettingButtonPress() {
    Push(GameState::SettingScene);
}

void StartScreen::OnRateUsButtonPress() {
    Push(GameState::RateUs);
}

void StartScreen::OnLeaderBoardPress() {}

void StartScreen::OnCreditButtonPress() {
    SetActive(credit, true);
}

void StartScreen::OnQuitButtonPress() {
    Engine::Get().GetDevice().Quit();
}

void StartScreen::RemoveAds() {
    Prefs::SetInt(pref::kRemoveAd, 1);
    // Saved before the popup goes, so that quitting right away keeps the removal.
    Prefs::Save();
    SetActive(AdfreePopUp, false);
}

} // namespace snow
