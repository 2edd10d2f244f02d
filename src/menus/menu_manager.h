#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "core/game_state.h"
#include "core/navigation_manager.h"
#include "core/singleton.h"
#include "menus/base_menu.h"

namespace snow {

template <>
struct DumpTraits<std::map<GameState, Ref<BaseMenu>>> {
    static void Write(const std::map<GameState, Ref<BaseMenu>>& v, JsonWriter& w);
};

/// Decides which screen is visible: the screen of the state on top of the navigation stack, with popups shown over
/// the screen below them. Screens ask it to push, pop or pop to a state; it hides the outgoing screen, changes the
/// stack, mirrors the top into the game manager and shows the incoming screen.
///
/// A call whose preconditions are broken (a pop with fewer than two states, a pop to a state not on the stack, a
/// state without a screen, no "Root" object to copy screens under) logs one error naming the operation and the
/// state, and leaves the stack and the screens as they were.
class MenuManager final : public Singleton<MenuManager> {
    SNOW_COMPONENT(MenuManager)
public:
    enum class Mode : int32_t { Templates = 0, Objects = 1 };

    void reflect(Reflector& r) override;
    void OnCreate() override;
    void OnFirstFrame() override;
    /// Replaces the singleton's destroy step: stores the stack for the scene instead of raising the quitting flag.
    void OnDestroyed() override;

    void PushMenu(GameState g);
    void PopMenu();
    void PopMenuToState(GameState g);
    [[nodiscard]] GameState NavigationStackPeek() const;
    void PurgeNavigationStack();

    std::vector<Ref<BaseMenu>> menus;
    Mode mode = Mode::Templates;
    NavigationStack navigationStack;

private:
    void ShowMenu(BaseMenu* bm);
    /// Asks the renderer to make ready the pictures of what may come after `shown`: its own hidden panels and the
    /// screens that follow it in the game's flow.
    void PrefetchAfter(const BaseMenu& shown);
    void HideMenu(BaseMenu* bm);
    [[nodiscard]] BaseMenu* GetMenuForState(GameState g) const;
    void HideAllMenus();
    void PopulateMenuHashTable();
    void InitializeNavigationStack();
    void ShowMenuAtState(GameState g);
    void HideMenuAtState(GameState g);
    void HandleGameStateChanged(GameState g);
    void InformGameManager(GameState g);

    [[nodiscard]] bool CheckScreen(std::string_view operation, GameState g) const;
    [[nodiscard]] bool CheckRoot(std::string_view operation, GameState g) const;
    void TraceStack(std::string_view op) const;
    void SetStackPeek(GameState g);

    std::map<GameState, Ref<BaseMenu>> menuTable;
    std::map<GameState, Ref<BaseMenu>> createdMenus;
    std::vector<Sprite> m_prefetch;
};

template <>
struct EnumTraits<MenuManager::Mode> {
    static const EnumInfo& Info();
};

} // namespace snow
