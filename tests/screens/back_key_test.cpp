#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "run/run_session.h"
#include "run/ship_collision.h"
#include "screen_session.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

const std::string kTitle = "Root/TitleScreen";

void PressAndRelease(Engine& engine, GameSession& session, Key key) {
    engine.GetInput().PressKey(key);
    session.RunFrames(1);
    engine.GetInput().ReleaseKey(key);
    session.RunFrames(1);
}

struct TitlePanelCase : NamedCase {
    const char* panel; ///< under the title screen
    Key key;
};

class BackOnTheTitle : public testing::TestWithParam<TitlePanelCase> {};

// What is on top closes first: the panel goes, and neither the quit question opens under it nor anything else.
TEST_P(BackOnTheTitle, ClosesTheTopPanel) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    for (const char* other : {"AdfreePopUp", "credit", "LeaderboardPanel", "quitPopUp"}) {
        s.Find(kTitle + "/" + other)->SetActive(false);
    }
    s.Find(kTitle + "/" + GetParam().panel)->SetActive(true);
    s.Session().RunFrames(1);
    PressAndRelease(s.GetEngine(), s.Session(), GetParam().key);
    for (const char* other : {"AdfreePopUp", "credit", "LeaderboardPanel", "quitPopUp"}) {
        EXPECT_FALSE(s.IsShown(kTitle + "/" + other)) << other;
    }
    EXPECT_EQ(s.Stack(), std::vector<GameState>{GameState::StartScene});
    EXPECT_FALSE(s.Session().Finished()) << "the quit question's default answer is Stay";
    // With nothing over the title any more, the next Escape asks whether to quit.
    PressAndRelease(s.GetEngine(), s.Session(), Key::Escape);
    EXPECT_TRUE(s.IsShown(kTitle + "/quitPopUp"));
}

INSTANTIATE_TEST_SUITE_P(
    Panels, BackOnTheTitle,
                         testing::Values(TitlePanelCase{"Credits", "credit", Key::Escape},
                                         TitlePanelCase{"BestTen", "LeaderboardPanel", Key::Escape},
                                         TitlePanelCase{"AdFreeOffer", "AdfreePopUp", Key::Escape},
                                         TitlePanelCase{"QuitEscapeIsStay", "quitPopUp", Key::Escape},
                                         TitlePanelCase{"QuitEnterIsStay", "quitPopUp",
                                                        Key::Enter}),
                         CaseName{});

// The quit question over the credits (its title button is under the credits' backdrop, but a script may open it):
// Escape answers the question first, then closes the credits.
TEST(BackOnTheTitle, ClosesOnePanelAPressFromTheTopDown) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    s.Find(kTitle + "/AdfreePopUp")->SetActive(false);
    s.Find(kTitle + "/credit")->SetActive(true);
    s.Find(kTitle + "/quitPopUp")->SetActive(true);
    s.Session().RunFrames(1);
    PressAndRelease(s.GetEngine(), s.Session(), Key::Escape);
    EXPECT_FALSE(s.IsShown(kTitle + "/quitPopUp"));
    EXPECT_TRUE(s.IsShown(kTitle + "/credit"));
    PressAndRelease(s.GetEngine(), s.Session(), Key::Escape);
    EXPECT_FALSE(s.IsShown(kTitle + "/credit"));
    EXPECT_FALSE(s.IsShown(kTitle + "/quitPopUp"));
}

TEST(BackOnTheGameOverPanel, ActsAsItsMenuButton) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.Ship()->Dead();
    s.Seconds(1.6);
    ASSERT_TRUE(s.Shown("GameOverPopUp"));
    const size_t mark = s.Mark();
    PressAndRelease(s.GetEngine(), s.Session(), Key::Escape);
    EXPECT_EQ(s.Stack(), std::vector<GameState>{GameState::StartScene});
    EXPECT_EQ(s.CountSince(mark, "Root/RunScreen/GameOverPopUp/BackButton"), 1) << "the Menu button's own click";
}

} // namespace
} // namespace snow::test
