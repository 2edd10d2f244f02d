/*
 * Writes a small menu scene as JSON text and turns the running menus back into plain names. A test
 * takes a MenuLayout from StandardMenus, changes what it needs, and loads the text that
 * MenuSceneText makes of it; the text is built by joining strings, so names, states and types must
 * not hold quotes or backslashes. Once frames have run, ShownScreens and StackNames give lists
 * that compare and print easily.
 */
#include "support/menu_scene.h"

#include "platform/scene/reflect.h"
#include "support/headless_scene.h"

namespace snow::test {

MenuLayout StandardMenus(const std::string& mode) {
    MenuLayout layout;
    layout.mode = mode;
    layout.screens = {
        {"Title", "StartScene"},
        {"Store", "StoreScene"},
        {"Settings", "SettingScene"},
        {"Exit", "ExitPanel", true},
        {"Dummy", "DummyScene", false, "DummyScene"},
        {"Game", "GamePlayScene", false, "Gameplay"},
        {"Selection", "SelectionScene"},
    };
    return layout;
}

std::string MenuSceneText(const MenuLayout& layout) {
    // Any mode other than "Templates" puts the screens under "Root", while the mode itself goes
    // into the scene as given.
    const bool templates = layout.mode == "Templates";
    const std::string holder = templates ? "Screens" : "Root";
    std::string menus;
    std::string screens;
    for (const ScreenEntry& screen : layout.screens) {
        // Both lists grow by one entry a turn, so `menus` alone tells whether either needs a
        // separator.
        if (!menus.empty()) {
            menus += ", ";
            screens += ",\n";
        }
        // The manager finds a screen by its path, such as "Screens/Title" or "Root/Title", so the
        // holder here must match the object the screens are written under below.
        menus += "\"" + holder + "/" + screen.name + "\"";
        // A popup has a full-screen backdrop, as the game's popups do, so that it covers the screen below.
        const std::string backdrop = screen.popup ? R"({"type": "Image"}, )" : "";
        screens += R"(    {"name": ")" + screen.name + R"(", "size": [720, 1280], "components": [)" + backdrop +
                   R"({"type": ")" + screen.type + R"(", "state": ")" + screen.state + R"(", "isPopup": )" +
                   (screen.popup ? "true" : "false") + R"(}, {"type": "StepRecorder"}]})";
    }
    // Without `root` the object keeps its name and loses only its tag, so ShownScreens still finds
    // it by path.
    const std::string rootTag = layout.root ? R"(, "tag": "Root")" : "";
    std::string text = R"({"scene": "Game", "objects": [
  {"name": "Managers", "children": [
    {"name": "GameManager", "components": [{"type": "GameManager", "initialState": ")" +
                       layout.initialState + R"("}]},
    {"name": "AdsCallerManager", "components": [{"type": "AdsCallerManager"}]},
    {"name": "MenuManager", "active": )" +
                       std::string(layout.menuManagerActive ? "true" : "false") +
                       R"(, "components": [{"type": "MenuManager", "mode": ")" + layout.mode + R"(", "menus": [)" +
                       menus + R"(]}]}
  ]},
  {"name": "Root")" + rootTag +
                       R"(, "children": [)" + (templates ? "" : "\n" + screens) + R"(]})";
    if (templates) {
        text += R"(,
  {"name": "Screens", "active": false, "children": [
)" + screens + R"(]})";
    }
    text += "\n]}";
    return text;
}

std::vector<std::string> ShownScreens(HeadlessScene& scene) {
    std::vector<std::string> names;
    SceneObject* root = scene.Find("Root");
    if (!root) {
        return names;
    }
    // Only direct children count as screens; an active child under an inactive parent is not on
    // show.
    for (SceneObject* child : root->Children()) {
        if (child->ActiveInHierarchy()) {
            names.push_back(child->Name());
        }
    }
    return names;
}

std::vector<std::string> StackNames(const std::vector<GameState>& stack) {
    std::vector<std::string> names;
    for (GameState g : stack) {
        names.emplace_back(EnumTraits<GameState>::Info().Name(static_cast<int>(g)));
    }
    return names;
}

} // namespace snow::test
