#pragma once

#include "menus/base_menu.h"
#include "platform/scene/ref.h"
#include "platform/ui/ui.h"

namespace snow {

/// The title screen. On its first frame it may offer ad removal, starts the title music, un-freezes time and
/// submits the stored high score; its buttons lead to the cinematic, the store, the settings and the rate-us screen.
/// Escape opens the quit popup here instead of going back.
class StartScreen final : public BaseMenu {
    SNOW_COMPONENT(StartScreen)
public:
    void reflect(Reflector& r) override;
    void OnFirstFrame() override;
    /// Replaces the base menu's back key: Escape only shows the quit popup.
    void OnFrame() override;

    /// Offers ad removal on every third count of AdFree, unless ads are already removed. Never hides the popup.
    void AdsFreeRequest();
    void OnPlayButtonPress();
    void OnStoreButtonPress();
    void OnSettingButtonPress();
    void OnRateUsButtonPress();
    /// Deliberately empty: the board is only fed, never shown from here.
    void OnLeaderBoardPress();
    void OnCreditButtonPress();
    void OnQuitButtonPress();
    void RemoveAds();

    ObjectRef AdfreePopUp;
    ObjectRef credit;
    ObjectRef quitPopUp;
    /// Beyond the title's own controls: the best distance and the coin purse, kept up to date every frame. Either
    /// may be left out of the scene.
    Ref<Text> bestScore;
    Ref<Text> coinCount;

private:
    void ShowBestAndPurse();
};

} // namespace snow
