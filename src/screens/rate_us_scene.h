#pragma once

#include "menus/base_menu.h"

namespace snow {

/// Asks the player to rate the game and opens its store page. Opened from the title screen and, as a popup, over
/// the game-over panel of every third run until the player has rated. Escape does nothing here.
class RateUsScene final : public BaseMenu {
    SNOW_COMPONENT(RateUsScene)
public:
    void reflect(Reflector& r) override;
    void OnFirstFrame() override;
    /// Replaces the base menu's back key with nothing: only the back button leaves.
    void OnFrame() override;

    /// Records the rating, saved at once, and opens the store page; the screen stays.
    void OnSubitButtonPress();
    void OnBackButtonPress();
};

} // namespace snow
