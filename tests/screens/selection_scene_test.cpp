/*
 * Opens the selection screen the way a player does, from the play button of the gameplay menu, and
 * leaves it by each of its three ways out. Every case must end with the expected navigation stack
 * and with the celebration object switched off again.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/particle_manager.h"
#include "platform/engine/engine.h"
#include "screen_session.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

using snow::test::PrintTo; // the cases print by their names

using G = GameState;
const std::string kSelection = "Root/SelectionScreen";

enum class Way { GoAhead, BackButton, Escape };

struct WayCase {
    const char* name;
    Way way;
    // Expected screens after leaving, bottom of the stack first.
    std::vector<G> stack;
};

class SelectionWayOut : public testing::TestWithParam<WayCase> {};

// Hides the celebration that opening showed.
TEST_P(SelectionWayOut, HidesTheCelebration) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    SceneObject* confetti = ParticleManager::Instance()->LevelCompleted.Get();
    ASSERT_NE(confetti, nullptr);
    // Off before the screen opens, so finding it on later shows that opening the screen did it.
    ASSERT_FALSE(confetti->ActiveSelf());
    MenuManager::Instance()->PushMenu(G::GamePlayScene);
    s.Session().RunFrames(1);
    ASSERT_TRUE(s.Session().Click("Root/GamePlayScreen/PlayButton"));
    s.Session().RunFrames(2); // the click's frame, then the new screen's first frame
    ASSERT_EQ(s.Top(), G::SelectionScene);
    EXPECT_TRUE(confetti->ActiveSelf());

    switch (GetParam().way) {
    case Way::GoAhead:
        // Going ahead pushes a second GamePlayScene on top of the selection screen, while the
        // other two ways pop back to the first one.
        ASSERT_TRUE(s.Session().Click(kSelection + "/GoAheadButton"));
        break;
    case Way::BackButton:
        ASSERT_TRUE(s.Session().Click(kSelection + "/BackButton"));
        break;
    case Way::Escape:
        s.GetEngine().GetInput().PressKey(Key::Escape);
        break;
    }
    s.Session().RunFrames(1);
    EXPECT_EQ(s.Stack(), GetParam().stack);
    EXPECT_FALSE(confetti->ActiveSelf());
}

// With an empty prefix the case names start directly with the suite name.
INSTANTIATE_TEST_SUITE_P(
    , SelectionWayOut,
    testing::Values(WayCase{"GoAhead", Way::GoAhead, {G::StartScene, G::GamePlayScene, G::SelectionScene,
                                                      G::GamePlayScene}},
                    WayCase{"BackButton", Way::BackButton, {G::StartScene, G::GamePlayScene}},
                    WayCase{"Escape", Way::Escape, {G::StartScene, G::GamePlayScene}}),
    [](const testing::TestParamInfo<WayCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace snow::test
