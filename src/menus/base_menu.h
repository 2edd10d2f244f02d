#pragma once

#include "core/game_state.h"
#include "platform/scene/behaviour.h"

namespace snow {

/// The back action a screen offers.
class IBackButtonPress {
public:
    virtual ~IBackButtonPress() = default;
    virtual void OnBackBtnPress() = 0;
};

/// The base of every screen the menu manager shows and hides. Its per-frame step turns Escape into the screen's
/// back action, unless a popup covers the screen; the default back action goes back one screen, or opens the exit
/// panel from the last one.
class BaseMenu : public Behaviour, public IBackButtonPress {
    SNOW_COMPONENT(BaseMenu)
public:
    void reflect(Reflector& r) override;
    void OnFrame() override;
    void OnBackBtnPress() override;

    // Called by the menu manager around every show and hide; empty on every screen.
    void MenuWillAppear() {}
    void MenuDidAppear() {}
    void MenuWillDisappear() {}
    void MenuDidDisappear() {}

    GameState state = GameState::MainMenuScene;
    bool isPopup = false;
};

/// A screen whose back action only logs.
class DummyScene final : public BaseMenu {
    SNOW_COMPONENT(DummyScene)
public:
    void OnFrame() override;
    void OnBackBtnPress() override;
};

/// A screen with two operations for the scene's controls.
class Gameplay final : public BaseMenu {
    SNOW_COMPONENT(Gameplay)
public:
    void reflect(Reflector& r) override;
    void Play();
    void OnFinishedTest(const std::string& abc, int32_t a, const SceneObject& hello);
};

} // namespace snow
