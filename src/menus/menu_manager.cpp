/*
 * Keeps a stack of screen states and shows the screen belonging to its top. On creation it builds
 * the table from state to screen, takes back the stack saved for this scene, and shows its top or
 * pushes the game's initial state. Pushes and pops check first, then hide, change the stack,
 * mirror the new top into the game manager and show. Showing and hiding either switch the scene's
 * own objects on and off or, in Templates mode, create and destroy copies of them. On destruction
 * the stack goes back to the game manager under the scene's name.
 */
#include "menus/menu_manager.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/game_manager.h"
#include "menus/screen_flow.h"
#include "platform/diagnostics/json_writer.h"
#include "platform/engine/engine.h"
#include "platform/ui/picture_prefetch.h"
#include "services/ads_caller_manager.h"

namespace snow {

namespace {
// Falls back to the number when the state has no name, so log lines and dump keys are not left
// blank.
std::string StateName(GameState g) {
    std::string_view name = EnumTraits<GameState>::Info().Name(static_cast<int>(g));
    return name.empty() ? std::to_string(static_cast<int>(g)) : std::string(name);
}
} // namespace

const EnumInfo& EnumTraits<MenuManager::Mode>::Info() {
    static constexpr std::array<std::string_view, 2> names{"Templates", "Objects"};
    static const EnumInfo info{"Mode", names};
    return info;
}

void DumpTraits<std::map<GameState, Ref<BaseMenu>>>::Write(const std::map<GameState, Ref<BaseMenu>>& v,
                                                          JsonWriter& w) {
    w.BeginObject();
    for (const auto& [state, menu] : v) {
        w.Key(StateName(state));
        if (BaseMenu* m = menu.Get()) {
            w.String(m->Object().Path());
        } else {
            w.Null();
        }
    }
    w.EndObject();
}

void MenuManager::reflect(Reflector& r) {
    Singleton<MenuManager>::reflect(r);
    r.field("menus", menus);
    r.field("mode", mode);
    r.field("menuTable", menuTable);
    r.field("navigationStack", navigationStack);
    r.field("createdMenus", createdMenus);
    r.handler("PushMenu", &MenuManager::PushMenu);
    r.handler("PopMenu", &MenuManager::PopMenu);
    r.handler("PopMenuToState", &MenuManager::PopMenuToState);
    r.handler("PurgeNavigationStack", &MenuManager::PurgeNavigationStack);
}

// The table comes first because hiding and showing both look screens up in it. A restored stack is
// shown with ShowMenu, not PushMenu, which would add the top a second time: [StartScene,
// StoreScene] would become [StartScene, StoreScene, StoreScene].
void MenuManager::OnCreate() {
    PopulateMenuHashTable();
    InitializeNavigationStack();
    HideAllMenus();
    if (!navigationStack.empty()) {
        ShowMenu(GetMenuForState(navigationStack.back()));
    } else if (GameManager* gm = GameManager::Instance()) {
        PushMenu(gm->initialState);
    }
}

void MenuManager::OnFirstFrame() {
    if (AdsCallerManager* ads = AdsCallerManager::Instance) {
        ads->ShowBanner();
    }
}

// Does not call the Singleton version, so this type is not marked as quitting and Instance() can
// still find the menu manager of the next scene. When the game manager is already gone, the stack
// is not saved.
void MenuManager::OnDestroyed() {
    GameManager* gm = GameManager::Instance();
    if (!gm) {
        return;
    }
    const std::string& scene = Engine::Get().GetScene().Name();
    auto& stacks = gm->navigationManager.navigationStacks;
    stacks.erase(scene);
    stacks[scene] = navigationStack;
}

void MenuManager::PopulateMenuHashTable() {
    menuTable.clear();
    createdMenus.clear();
    for (size_t i = 0; i < menus.size(); ++i) {
        BaseMenu* m = menus[i].Get();
        if (!m) {
            Log::Error("MenuManager.PopulateMenuHashTable: menus[" + std::to_string(i) + "] is empty");
            continue;
        }
        // emplace leaves an existing entry alone, so the first screen listed for a state wins.
        auto [it, inserted] = menuTable.emplace(m->state, m);
        if (!inserted) {
            Log::Error("MenuManager.PopulateMenuHashTable: two screens for state " + StateName(m->state) + " (" +
                       it->second->Object().Name() + " and " + m->Object().Name() + "); keeping the first");
            continue;
        }
        m->Object().SetActive(false);
    }
}

void MenuManager::InitializeNavigationStack() {
    navigationStack.clear();
    GameManager* gm = GameManager::Instance();
    if (!gm) {
        return;
    }
    auto& stacks = gm->navigationManager.navigationStacks;
    auto it = stacks.find(Engine::Get().GetScene().Name());
    if (it != stacks.end()) {
        // The saved stack is moved out and its entry erased: while the scene runs, this manager
        // holds the only copy, until OnDestroyed stores it again.
        navigationStack = std::move(it->second);
        stacks.erase(it);
    }
}

BaseMenu* MenuManager::GetMenuForState(GameState g) const {
    auto it = menuTable.find(g);
    return it == menuTable.end() ? nullptr : it->second.Get();
}

// In Templates mode this does nothing during OnCreate, since createdMenus has just been cleared.
void MenuManager::HideAllMenus() {
    for (auto& [state, menu] : menuTable) {
        HideMenu(menu.Get());
    }
}

bool MenuManager::CheckScreen(std::string_view operation, GameState g) const {
    if (GetMenuForState(g)) {
        return true;
    }
    Log::Error("MenuManager." + std::string(operation) + "(" + StateName(g) + "): no screen is registered for " +
               StateName(g));
    return false;
}

// Only Templates mode needs the root, as the parent of the copies; Objects mode passes without
// looking for it.
bool MenuManager::CheckRoot(std::string_view operation, GameState g) const {
    if (mode != Mode::Templates || Engine::Get().GetScene().FindWithTag("Root")) {
        return true;
    }
    Log::Error("MenuManager." + std::string(operation) + "(" + StateName(g) +
               "): no object tagged \"Root\" to show screens under");
    return false;
}

void MenuManager::TraceStack(std::string_view op) const {
    auto ev = Engine::Get().GetTrace().Begin("nav");
    if (ev.Active()) {
        ev.W().Field("op", op).Key("stack");
        WriteNavigationStack(navigationStack, ev.W());
    }
}

void MenuManager::SetStackPeek(GameState g) {
    if (GameManager* gm = GameManager::Instance()) {
        gm->Stack_Peek = g;
    }
}

// Both checks run before anything changes, so a refused push leaves the stack and the screen as
// they were.
void MenuManager::PushMenu(GameState g) {
    if (!CheckScreen("PushMenu", g) || !CheckRoot("PushMenu", g)) {
        return;
    }
    // A popup leaves the screen below it visible. An ordinary screen replaces it: from
    // [StartScene], pushing StoreScene hides StartScene and gives [StartScene, StoreScene].
    if (!GetMenuForState(g)->isPopup && !navigationStack.empty()) {
        HideMenu(GetMenuForState(navigationStack.back()));
    }
    navigationStack.push_back(g);
    TraceStack("push");
    SetStackPeek(g);
    ShowMenu(GetMenuForState(g));
}

void MenuManager::PopMenu() {
    if (navigationStack.size() < 2) {
        Log::Error("MenuManager.PopMenu(" +
                   (navigationStack.empty() ? std::string("empty stack") : StateName(navigationStack.back())) +
                   "): needs two states on the stack, it holds " + std::to_string(navigationStack.size()));
        return;
    }
    // The screen to return to is checked before the current one is hidden, so a failed pop does
    // not leave the player with nothing on show.
    GameState below = navigationStack[navigationStack.size() - 2];
    if (!CheckScreen("PopMenu", below) || !CheckRoot("PopMenu", below)) {
        return;
    }
    HideMenu(GetMenuForState(navigationStack.back()));
    navigationStack.pop_back();
    TraceStack("pop");
    GameState top = navigationStack.back();
    SetStackPeek(top);
    ShowMenu(GetMenuForState(top));
}

void MenuManager::PopMenuToState(GameState g) {
    // Guarantees that the loop below meets g before the stack runs empty; calling back() on an
    // empty vector is undefined.
    if (std::find(navigationStack.begin(), navigationStack.end(), g) == navigationStack.end()) {
        Log::Error("MenuManager.PopMenuToState(" + StateName(g) + "): " + StateName(g) + " is not on the stack");
        return;
    }
    if (!CheckScreen("PopMenuToState", g) || !CheckRoot("PopMenuToState", g)) {
        return;
    }
    HideMenu(GetMenuForState(navigationStack.back()));
    // Each uncovered screen is hidden too, because popups may have left it visible. From
    // [StartScene, SelectionScene, StoreScene, RateUs] to SelectionScene, this hides StoreScene
    // and then SelectionScene itself, which is shown again below. If g occurs twice, the one
    // nearest the top is kept.
    while (navigationStack.back() != g) {
        navigationStack.pop_back();
        HideMenu(GetMenuForState(navigationStack.back()));
    }
    TraceStack("popto");
    SetStackPeek(g);
    ShowMenu(GetMenuForState(g));
}

GameState MenuManager::NavigationStackPeek() const {
    if (navigationStack.empty()) {
        // MainMenuScene is also a genuine answer, so only this log line tells an empty stack
        // apart.
        Log::Error("MenuManager.NavigationStackPeek: the stack is empty");
        return GameState::MainMenuScene;
    }
    return navigationStack.back();
}

void MenuManager::PurgeNavigationStack() {
    GameManager* gm = GameManager::Instance();
    // A saved stack for this scene keeps the current one from being cleared. Clearing empties the
    // list only: no screen is hidden and Stack_Peek keeps its value.
    if (!gm || !gm->navigationManager.navigationStacks.contains(Engine::Get().GetScene().Name())) {
        navigationStack.clear();
    }
}

void MenuManager::PrefetchAfter(const BaseMenu& shown) {
    Engine& engine = Engine::Get();
    // The shown screen's own hidden panels, and the screens that come next.
    m_prefetch.clear();
    SpritesUnder(shown.Object(), engine.GetAssets(), m_prefetch);
    for (GameState next : ScreensAfter(shown.state)) {
        // The shown screen is skipped because its sprites were collected above; states without a
        // screen are skipped as well.
        if (const BaseMenu* menu = next == shown.state ? nullptr : GetMenuForState(next)) {
            SpritesUnder(menu->Object(), engine.GetAssets(), m_prefetch);
        }
    }
    engine.PrefetchPictures(m_prefetch);
}

void MenuManager::ShowMenu(BaseMenu* bm) {
    if (!bm) {
        return;
    }
    PrefetchAfter(*bm);
    if (mode == Mode::Objects) {
        bm->MenuWillAppear();
        bm->Object().SetActive(true);
        bm->MenuDidAppear();
        return;
    }
    if (mode != Mode::Templates) {
        return;
    }
    // Reached when a popup closes over a screen that was never hidden: its copy is reused instead
    // of a second one being made. Testing with contains first keeps operator[] from adding an
    // empty entry.
    if (BaseMenu* c = createdMenus.contains(bm->state) ? createdMenus[bm->state].Get() : nullptr) {
        c->MenuWillAppear();
        c->Object().SetActive(true);
        c->MenuDidAppear();
        return;
    }
    Scene& scene = Engine::Get().GetScene();
    SceneObject* root = scene.FindWithTag("Root");
    if (!root) {
        Log::Error("MenuManager.ShowMenu(" + StateName(bm->state) + "): no object tagged \"Root\"");
        return;
    }
    const SceneObject& source = bm->Object();
    SceneObject* copy = scene.Copy(source, source.Position(), {0.0f, 0.0f, source.WorldRotationZ()});
    copy->SetParent(root, true);
    copy->SetLocalScale({1.0f, 1.0f, 1.0f});
    // Finds the copy's screen component by the slot it has on the template, so the cast relies on
    // the copy having the same component order.
    auto* c = static_cast<BaseMenu*>(copy->ComponentAt(bm->Slot()));
    c->MenuWillAppear();
    copy->SetActive(true);
    c->MenuDidAppear();
    // Recorded under the state so that HideMenu can find the copy; the template itself is not
    // shown.
    createdMenus[bm->state] = c;
}

void MenuManager::HideMenu(BaseMenu* bm) {
    if (!bm) {
        return;
    }
    if (mode == Mode::Objects) {
        bm->MenuWillDisappear();
        bm->Object().SetActive(false);
        bm->MenuDidDisappear();
        return;
    }
    if (mode != Mode::Templates) {
        return;
    }
    auto it = createdMenus.find(bm->state);
    BaseMenu* c = it == createdMenus.end() ? nullptr : it->second.Get();
    // No live copy means the screen is not on show, so there is nothing to hide.
    if (!c) {
        return;
    }
    c->MenuWillDisappear();
    c->Object().SetActive(false);
    c->MenuDidDisappear();
    // The entry goes before the object does, so the next ShowMenu for this state makes a fresh
    // copy. The raw pointer c is still usable here, as erasing the entry drops only the reference.
    createdMenus.erase(bm->state);
    Engine::Get().GetScene().Destroy(&c->Object());
}

// Shows the screen without touching the navigation stack or Stack_Peek, so a later pop does not
// take it into account; HideMenuAtState is the counterpart.
void MenuManager::ShowMenuAtState(GameState g) { ShowMenu(GetMenuForState(g)); }

void MenuManager::HideMenuAtState(GameState g) { HideMenu(GetMenuForState(g)); }

void MenuManager::HandleGameStateChanged(GameState /*g*/) {}

void MenuManager::InformGameManager(GameState /*g*/) {}

} // namespace snow
