#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menus/menu_manager.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_input.h"
#include "run/run_session.h"
#include "run/ship_collision.h"
#include "screens/screen_session.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

using snow::test::PrintTo; // the cases print by their names

using G = GameState;

/// Every active button under `screen` that a tap on its centre would not reach.
std::vector<std::string> ReachableButtons(Engine& engine, SceneObject& screen) {
    std::vector<std::string> reachable;
    engine.GetScene().ForEach([&](SceneObject* o) {
        auto* b = o->GetComponent<Button>();
        if (!b || !o->ActiveInHierarchy()) {
            return;
        }
        for (SceneObject* up = o; up; up = up->Parent()) {
            if (up == &screen) {
                Vec3 p = o->Position();
                if (engine.GetUi().ButtonAt({p.x, p.y}) == b) {
                    reachable.push_back(o->Path());
                }
                return;
            }
        }
    });
    return reachable;
}

struct PopupCase {
    const char* name;
    G below;
    const char* belowPath;
    G popup;
};

class PopupOverAScreen : public testing::TestWithParam<PopupCase> {};

// Every popup screen of the game, over each screen it can come up on: no button below takes a tap (nor its key,
// which is a tap on its centre), and the screen below gets no back key.
TEST_P(PopupOverAScreen, TakesAll) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    MenuManager* menus = MenuManager::Instance();
    if (GetParam().below != G::StartScene) {
        menus->PushMenu(GetParam().below);
    }
    s.Session().RunFrames(2);
    SceneObject* below = s.Find(GetParam().belowPath);
    ASSERT_NE(below, nullptr);
    ASSERT_FALSE(ReachableButtons(s.GetEngine(), *below).empty()) << "the screen below has buttons to cover";
    menus->PushMenu(GetParam().popup);
    s.Session().RunFrames(2);
    ASSERT_TRUE(below->ActiveInHierarchy()) << "a popup leaves the screen below shown";
    EXPECT_EQ(ReachableButtons(s.GetEngine(), *below), std::vector<std::string>{});
    s.GetEngine().GetInput().PressKey(Key::Escape);
    EXPECT_FALSE(Keys::Down(Key::Escape, *below));
}

INSTANTIATE_TEST_SUITE_P(Cases, PopupOverAScreen,
                         testing::Values(PopupCase{"RateUsOverTheTitle", G::StartScene, "Root/TitleScreen", G::RateUs},
                                         PopupCase{"ExitPanelOverTheTitle", G::StartScene, "Root/TitleScreen",
                                                   G::ExitPanel},
                                         PopupCase{"RateUsOverARun", G::MainMenuScene, "Root/RunScreen", G::RateUs},
                                         PopupCase{"ExitPanelOverARun", G::MainMenuScene, "Root/RunScreen",
                                                   G::ExitPanel}),
                         [](const testing::TestParamInfo<PopupCase>& p) { return std::string(p.param.name); });

// The prompt after a game over: the panel's buttons, its play button's Enter key and Escape all stay with the
// prompt, so the stack never gains a second run screen.
TEST(PopupOverAScreen, GameOverBelowRatePromptIdle) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.Ship()->Dead();
    s.Seconds(1.6);
    ASSERT_TRUE(s.Shown("GameOverPopUp"));
    MenuManager::Instance()->PushMenu(G::RateUs);
    s.Frames(1);
    const std::vector<G> prompted{G::StartScene, G::MainMenuScene, G::RateUs};
    ASSERT_EQ(s.Stack(), prompted);
    EXPECT_EQ(ReachableButtons(s.GetEngine(), *s.InRun("GameOverPopUp")), std::vector<std::string>{});
    s.GetEngine().GetInput().PressKey(Key::Enter);
    s.Frames(1);
    s.GetEngine().GetInput().ReleaseKey(Key::Enter);
    s.GetEngine().GetInput().PressKey(Key::Escape);
    s.Frames(1);
    s.GetEngine().GetInput().ReleaseKey(Key::Escape);
    s.Frames(1);
    EXPECT_EQ(s.Stack(), prompted);
    EXPECT_TRUE(s.Shown("GameOverPopUp"));
}

} // namespace
} // namespace snow::test
