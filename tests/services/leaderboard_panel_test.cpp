/*
 * Opens the leaderboard panel by clicking through a loaded game session and reads back what its
 * rows show. Each click is followed by a frame before the panel is checked, and objects are looked
 * up by scene path. One test seeds the board from a file and adds a score while the panel is
 * closed; the other writes no scores and expects the empty message.
 */
#include <string>

#include <gtest/gtest.h>

#include "game_session.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"
#include "support/test_dir.h"
#include "trace_sinks.h"

namespace snow::test {
namespace {

constexpr const char* kPanel = "Root/TitleScreen/LeaderboardPanel";

std::string RowText(GameSession& s, int row, const char* child) {
    SceneObject* o = s.GetEngine().GetScene().FindPath(std::string(kPanel) + "/Row" + std::to_string(row) + "/" + child);
    return o ? o->GetComponent<Text>()->Value() : "(none)";
}

// False means either that nothing exists at the path or that the object or one of its parents is
// inactive.
bool Shown(GameSession& s, const std::string& path) {
    SceneObject* o = s.GetEngine().GetScene().FindPath(path);
    return o && o->ActiveInHierarchy();
}

TEST(LeaderboardPanel, ListsTheBoardBestFirstEachTimeItOpens) {
    const std::string dir = FreshTestDir();
    // The lower score comes first in the file, so 12340 in row 1 proves that the rows do not
    // follow file order.
    WriteFile(dir + "/leaderboard.json",
              R"({"highscore": [{"score": 70, "date": "2026-10-30"}, {"score": 12340, "date": "2026-12-20"}]})");
    SessionConfig cfg;
    cfg.dataDir = dir;
    GameSession s(cfg);
    ASSERT_TRUE(s.Load()) << s.LoadError();
    s.RunFrames(2);
    ASSERT_TRUE(s.Click(std::string("Root/TitleScreen/LeaderboardButton")));
    s.RunFrames(1);
    ASSERT_TRUE(Shown(s, kPanel));
    EXPECT_EQ(RowText(s, 1, "Score"), "12340");
    EXPECT_EQ(RowText(s, 1, "Date"), "2026-12-20");
    EXPECT_EQ(RowText(s, 2, "Score"), "70");
    EXPECT_FALSE(Shown(s, std::string(kPanel) + "/Row3"));
    EXPECT_FALSE(Shown(s, std::string(kPanel) + "/Empty"));

    // A new best reaches the board while the panel is closed, and shows the next time it opens.
    ASSERT_TRUE(s.Click(std::string(kPanel) + "/CloseButton"));
    s.RunFrames(1);
    EXPECT_FALSE(Shown(s, kPanel));
    // 500 falls between the two stored scores, so it takes row 2 and pushes 70 down to row 3.
    s.GetEngine().GetLeaderboard().SubmitScore("highscore", 500);
    ASSERT_TRUE(s.Click(std::string("Root/TitleScreen/LeaderboardButton")));
    s.RunFrames(1);
    EXPECT_EQ(RowText(s, 2, "Score"), "500");
    EXPECT_EQ(RowText(s, 3, "Score"), "70");
}

TEST(LeaderboardPanel, SaysSoWhenThereIsNoScoreYet) {
    GameSession s(SessionConfig{});
    ASSERT_TRUE(s.Load()) << s.LoadError();
    s.RunFrames(2);
    ASSERT_TRUE(s.Click(std::string("Root/TitleScreen/LeaderboardButton")));
    s.RunFrames(1);
    EXPECT_TRUE(Shown(s, std::string(kPanel) + "/Empty"));
    EXPECT_FALSE(Shown(s, std::string(kPanel) + "/Row1"));
}

} // namespace
} // namespace snow::test
