/*
 * Turns the Escape key and the scene's back buttons into moves on the menu manager's stack. Each
 * frame the base step checks the key and calls the virtual back action, so a derived screen
 * changes what Escape does by overriding that action alone.
 */
#include "menus/base_menu.h"

#include <string>

#include "menus/menu_manager.h"
#include "platform/diagnostics/log.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"

namespace snow {

void BaseMenu::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("state", state);
    r.field("isPopup", isPopup);
    r.handler("OnBackBtnPress", &BaseMenu::OnBackBtnPress);
}

void BaseMenu::OnFrame() {
    if (Keys::Down(Key::Escape, Object())) {
        OnBackBtnPress();
    }
}

void BaseMenu::OnBackBtnPress() {
    MenuManager* menus = MenuManager::Instance();
    if (!menus) {
        return;
    }
    // With [StartScene] the exit panel is pushed, giving [StartScene, ExitPanel]; the next back
    // press pops it again. An empty stack also takes the PopMenu path, which logs an error and
    // changes nothing.
    if (menus->navigationStack.size() != 1) {
        menus->PopMenu();
    } else {
        menus->PushMenu(GameState::ExitPanel);
    }
}

void DummyScene::OnFrame() { BaseMenu::OnFrame(); }

void DummyScene::OnBackBtnPress() { Log::Info("Custom Back Button Implementation"); }

void Gameplay::reflect(Reflector& r) {
    BaseMenu::reflect(r);
    r.handler("Play", &Gameplay::Play);
}

void Gameplay::Play() {
    if (MenuManager* menus = MenuManager::Instance()) {
        menus->PushMenu(GameState::SelectionScene);
    }
}

void Gameplay::OnFinishedTest(const std::string& abc, int32_t a, const SceneObject& hello) {
    Log::Info(abc + " and " + std::to_string(a));
    Log::Info(hello.Name());
}

} // namespace snow
