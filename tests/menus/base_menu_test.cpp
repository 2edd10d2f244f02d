/*
 * Checks what Escape does on the menu screens and what two Gameplay actions do. The parameterised
 * cases load the standard menu scene, push states over the title, tap Escape, then compare the
 * manager's stack, the screens on show and the log. Stacks are listed from bottom to top, so the
 * last name is the current state. The remaining tests hold the key down or call Gameplay directly.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menus/base_menu.h"
#include "menus/menu_manager.h"
#include "platform/diagnostics/log.h"
#include "support/case_name.h"
#include "support/headless_scene.h"
#include "support/menu_scene.h"

namespace snow::test {
namespace {

using Names = std::vector<std::string>;
using G = GameState;

// One Escape press and its expected outcome. The title state is on the stack before anything is
// pushed, so an empty list means a stack of one.
struct BackCase : NamedCase {
    std::vector<G> pushed; ///< pushed over the title screen before Escape
    Names stackAfter;
    Names shownAfter;
    int infoLines; ///< "Custom Back Button Implementation" lines
};

class BackKey : public testing::TestWithParam<BackCase> {};

// Runs the back action of every screen on show.
TEST_P(BackKey, RunsBackAction) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(MenuSceneText(StandardMenus())));
    s.Step();
    auto* menus = s.Get<MenuManager>("Managers/MenuManager");
    for (G g : GetParam().pushed) {
        menus->PushMenu(g);
    }
    // Gives the pushed screens a frame before the key arrives. The capture starts afterwards, so
    // output from pushing is not counted.
    s.Step();
    LogCapture log;
    s.TapKey(Key::Escape);
    // The extra frames would expose an action that ran twice: from three states a second pop would
    // leave StartScene alone.
    s.Step(3);
    EXPECT_EQ(StackNames(menus->navigationStack), GetParam().stackAfter);
    EXPECT_EQ(ShownScreens(s), GetParam().shownAfter);
    EXPECT_EQ(log.CountContaining("Custom Back Button Implementation"), GetParam().infoLines);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// The last state is not popped: with only StartScene the exit panel is pushed instead, giving two
// states. The prefix makes the suite name "Cases/BackKey", which keeps it apart from the plain
// BackKey test below.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackKey,
    testing::Values(
        BackCase{"WithTwoStatesPopsTheTop", {G::StoreScene}, {"StartScene"}, {"Title"}, 0},
        BackCase{
            "WithThreeStatesPopsOnlyOne", {G::StoreScene, G::SettingScene}, {"StartScene", "StoreScene"}, {"Store"}, 0},
        BackCase{"OneStateOpensExitPanel", {}, {"StartScene", "ExitPanel"}, {"Title", "Exit"}, 0},
        BackCase{"GameplayIsTheDefault", {G::GamePlayScene}, {"StartScene"}, {"Title"}, 0},
        BackCase{"OnADummySceneOnlyLogs", {G::DummyScene}, {"StartScene", "DummyScene"}, {"Dummy"}, 1},
        // The popup covers the screen below it for keys too: it closes, and the screen below does not act.
        BackCase{"OnAPopupClosesOnlyIt",
                 {G::DummyScene, G::ExitPanel},
                 {"StartScene", "DummyScene"},
                 {"Dummy"},
                 0}),
    CaseName{});

// Three states are stacked and the key is held for ten frames. Acting once leaves two states,
// while acting on each frame would remove StoreScene as well.
TEST(BackKey, HoldingEscapeActsOnceAndReleasingDoesNothing) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(MenuSceneText(StandardMenus())));
    s.Step();
    auto* menus = s.Get<MenuManager>("Managers/MenuManager");
    menus->PushMenu(G::StoreScene);
    menus->PushMenu(G::SettingScene);
    s.PressKey(Key::Escape);
    s.Step(10);
    s.ReleaseKey(Key::Escape);
    s.Step();
    EXPECT_EQ(StackNames(menus->navigationStack), (Names{"StartScene", "StoreScene"}));
}

// Play pushes on top of the current state, so GamePlayScene stays on the stack for a later back
// action although its screen is no longer shown.
TEST(Gameplay, PlayOpensTheSelectionScreen) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(MenuSceneText(StandardMenus())));
    s.Step();
    auto* menus = s.Get<MenuManager>("Managers/MenuManager");
    menus->PushMenu(G::GamePlayScene);
    s.Get<Gameplay>("Root/Game")->Play();
    EXPECT_EQ(StackNames(menus->navigationStack), (Names{"StartScene", "GamePlayScene", "SelectionScene"}));
    EXPECT_EQ(ShownScreens(s), Names{"Selection"});
}

// OnFinishedTest logs the text and number, then the object's name.
TEST(Gameplay, OnFinishedTestLogsInOrder) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "Screen", "components": [{"type": "Gameplay"}]},
        {"name": "x"}
    ]})"));
    LogCapture log;
    // The values "abc" and 7 must be joined as "abc and 7" in one line, with the object's name in
    // a second line of its own.
    s.Get<Gameplay>("Screen")->OnFinishedTest("abc", 7, *s.Find("x"));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Info);
    EXPECT_EQ(log.lines[0].message, "abc and 7");
    EXPECT_EQ(log.lines[1].level, LogLevel::Info);
    EXPECT_EQ(log.lines[1].message, "x");
}

} // namespace
} // namespace snow::test
