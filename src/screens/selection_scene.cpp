/*
 * The effect shown here belongs to the particle manager rather than to this screen, so leaving the
 * screen does not remove it and each exit has to switch it off itself.
 */
#include "screens/selection_scene.h"

#include "audio/particle_manager.h"
#include "menus/menu_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"

namespace snow {

namespace {

void ShowLevelCompleted(bool shown) {
    if (ParticleManager* particles = ParticleManager::Instance()) {
        SetActive(particles->LevelCompleted, shown);
    }
}

} // namespace

void SelectionScene::reflect(Reflector& r) {
    BaseMenu::reflect(r);
    r.field("sp", sp);
    r.handler("GoAhead", &SelectionScene::GoAhead);
    r.handler("Delay", &SelectionScene::Delay);
}

void SelectionScene::OnFirstFrame() { ShowLevelCompleted(true); }

void SelectionScene::GoAhead() {
    if (MenuManager* menus = MenuManager::Instance()) {
        menus->PushMenu(GameState::GamePlayScene);
    }
    // Outside the check above, so the effect goes even when there is no menu manager to change the
    // screen.
    ShowLevelCompleted(false);
}

void SelectionScene::Delay() {}

void SelectionScene::OnBackBtnPress() {
    if (MenuManager* menus = MenuManager::Instance()) {
        menus->PopMenu();
    }
    ShowLevelCompleted(false);
}

} // namespace snow
