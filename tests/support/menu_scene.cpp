#include "support/menu_scene.h"

#include "platform/reflect.h"
#include "support/headless_scene.h"

namespace snow::test {

MenuSceneSpec StandardMenus(const std::string& mode) {
    MenuSceneSpec spec;
    spec.mode = mode;
    spec.screens = {
        {"Title", "StartScene"},
        {"Store", "StoreScene"},
        {"Settings", "SettingScene"},
        {"Exit", "ExitPanel", true},
        {"Dummy", "DummyScene", false, "DummyScene"},
        {"Game", "GamePlayScene", false, "Gameplay"},
        {"Selection", "SelectionScene"},
    };
    return spec;
}

std::string MenuSceneText(const MenuSceneSpec& spec) {
    const bool templates = spec.mode == "Templates";
    const std::string holder = templates ? "Screens" : "Root";
    std::string menus;
    std::string screens;
    for (const ScreenSpec& screen : spec.screens) {
        if (!menus.empty()) {
            menus += ", ";
            screens += ",\n";
        }
        menus += "\"" + holder + "/" + screen.name + "\"";
        screens += R"(    {"name": ")" + screen.name + R"(", "size": [720, 1280], "components": [{"type": ")" +
                   screen.type + R"(", "state": ")" + screen.state + R"(", "isPopup": )" +
                   (screen.popup ? "true" : "false") + R"(}, {"type": "StepRecorder"}]})";
    }
    const std::string rootTag = spec.root ? R"(, "tag": "Root")" : "";
    std::string text = R"({"scene": "Game", "objects": [
  {"name": "Managers", "children": [
    {"name": "GameManager", "components": [{"type": "GameManager", "initialState": ")" +
                       spec.initialState + R"("}]},
    {"name": "AdsCallerManager", "components": [{"type": "AdsCallerManager"}]},
    {"name": "MenuManager", "active": )" +
                       std::string(spec.menuManagerActive ? "true" : "false") +
                       R"(, "components": [{"type": "MenuManager", "mode": ")" + spec.mode + R"(", "menus": [)" +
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
