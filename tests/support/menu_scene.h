#pragma once

#include <string>
#include <vector>

#include "core/game_state.h"

namespace snow::test {

class HeadlessScene;

/// One screen of a small menu scene: a screen class with a StepRecorder beside it, labelled with the screen's name.
struct ScreenEntry {
    std::string name;
    std::string state;
    bool popup = false;
    std::string type = "BaseMenu";
};

/// A small scene for the menu manager: a game manager, an ad controller, the menu manager and its screens. In
/// Templates mode the screens are templates under the inactive "Screens" and copies appear under "Root"; in
/// Objects mode the screens are the children of "Root" themselves.
struct MenuLayout {
    std::vector<ScreenEntry> screens;
    std::string mode = "Templates";
    std::string initialState = "StartScene";
    bool root = true;
    bool menuManagerActive = true;
};

/// Title (StartScene), Store, Settings, Exit (a popup, ExitPanel), Dummy (a DummyScene), Game (a Gameplay on
/// GamePlayScene) and Selection. RateUs, Cinimatics and MainMenuScene have no screen.
MenuLayout StandardMenus(const std::string& mode = "Templates");
std::string MenuSceneText(const MenuLayout& layout);

/// The names of the screens on show, in hierarchy order.
std::vector<std::string> ShownScreens(HeadlessScene& scene);
/// The navigation stack as state names, for readable failures.
std::vector<std::string> StackNames(const std::vector<GameState>& stack);

} // namespace snow::test
