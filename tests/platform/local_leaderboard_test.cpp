/*
 * Exercises a local leaderboard through a small fixture that pairs it with a date the test can
 * change. Scores go in through SubmitScore and come back through TopScores, first from memory and
 * then from a second board opened on the same folder. The parameterised suite puts an unacceptable
 * file in place before Open, then checks that its bytes are kept aside and that new scores can
 * still be saved.
 */
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/local_leaderboard.h"
#include "platform/log.h"
#include "platform/trace.h"
#include "support/test_dir.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

namespace fs = std::filesystem;
using Scores = std::vector<int64_t>;

// Cases print as their names, not as their bytes.
using snow::test::PrintTo;

/// A board whose calendar a test turns by hand.
struct Board {
    // Members are initialised top to bottom, so trace and today must stay above board, which is
    // constructed from the one and reads the other.
    Trace trace;
    std::string today = "2026-01-01";
    // The callback captures this, so it sees later changes to today. A copied Board would carry a
    // callback that still points at the old object.
    LocalLeaderboard board{trace, [this] { return today; }};

    // Drops the dates and keeps the order TopScores gives, so comparing with a list of scores also
    // checks the ranking.
    Scores Best(std::string_view name = "highscore") const {
        std::vector<LeaderboardEntry> entries;
        board.TopScores(name, entries);
        Scores out;
        for (const auto& e : entries) {
            out.push_back(e.score);
        }
        return out;
    }
};

TEST(LocalLeaderboard, KeepsTheTenBestDistinctPositiveScoresBestFirstWithTheDayEachWasFirstReached) {
    Board b;
    b.board.SubmitScore("highscore", 0);
    // Twelve values from 10 to 120, out of order. Ten are kept, so 20 and 10 fall off the end.
    for (int64_t s : {50, 10, 120, 70, 30, 90, 20, 110, 60, 40, 80, 100}) {
        b.board.SubmitScore("highscore", s);
    }
    EXPECT_EQ(b.Best(), (Scores{120, 110, 100, 90, 80, 70, 60, 50, 40, 30}));
    b.today = "2026-02-02";
    b.board.SubmitScore("highscore", 120); // the title submits the stored best again and again
    b.board.SubmitScore("highscore", 25);  // below the tenth: not listed
    // 130 goes in at the top and pushes out 30, the lowest of the ten.
    b.board.SubmitScore("highscore", 130);
    b.board.SubmitScore("other", 5);
    EXPECT_EQ(b.Best(), (Scores{130, 120, 110, 100, 90, 80, 70, 60, 50, 40}));
    std::vector<LeaderboardEntry> entries;
    b.board.TopScores("highscore", entries);
    EXPECT_EQ(entries[0].date, "2026-02-02");
    EXPECT_EQ(entries[1].date, "2026-01-01") << "a repeated score keeps its first day";
    EXPECT_EQ(b.Best("other"), Scores{5});
    EXPECT_TRUE(b.Best("nobody").empty());
    EXPECT_TRUE(b.board.FilePath().empty()) << "no data dir: memory only";
}

TEST(LocalLeaderboard, SavesAfterEachChangeAndReadsItBackLeavingNoTemporaryFile) {
    const std::string dir = FreshTestDir();
    {
        Board b;
        b.board.Open(dir);
        b.board.SubmitScore("highscore", 40);
        b.today = "2026-03-04";
        b.board.SubmitScore("highscore", 90);
    }
    // This board's own day is still 2026-01-01, so the 2026-03-04 checked below can only come from
    // the file.
    Board again;
    again.board.Open(dir);
    std::vector<LeaderboardEntry> entries;
    again.board.TopScores("highscore", entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].score, 90);
    EXPECT_EQ(entries[0].date, "2026-03-04");
    EXPECT_EQ(entries[1].score, 40);
    EXPECT_EQ(entries[1].date, "2026-01-01");
    std::vector<std::string> files;
    // The whole folder listing is compared, so a leftover file of any name fails the test.
    for (const auto& f : fs::directory_iterator(dir)) {
        files.push_back(f.path().filename().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{"leaderboard.json"});
}

// name becomes part of the test name, so it must be unique in the list and hold only characters
// GoogleTest accepts there. text is written to the file unchanged.
struct BadFile {
    std::string name;
    std::string text;
};

class LocalLeaderboardRecovery : public ::testing::TestWithParam<BadFile> {};

TEST_P(LocalLeaderboardRecovery, KeepsABadFileAsideWithOneWarningAndStartsAfresh) {
    const std::string dir = FreshTestDir(GetParam().name);
    const std::string path = dir + "/leaderboard.json";
    WriteFile(path, GetParam().text);
    LogCapture log;
    Board b;
    b.board.Open(dir);
    EXPECT_TRUE(b.Best().empty());
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(path));
    EXPECT_EQ(ReadFile(path + ".corrupt"), GetParam().text) << "the player's file is never lost";
    // The second board shows that this score reached a new, readable file, while the kept copy
    // stays as it was.
    b.board.SubmitScore("highscore", 70);
    Board again;
    again.board.Open(dir);
    EXPECT_EQ(again.Best(), Scores{70});
    EXPECT_EQ(ReadFile(path + ".corrupt"), GetParam().text);
}

// Two scores do not fit int64_t: 9223372036854775808 is one above its maximum, and
// 18446744073709551615 would turn into -1 in a plain cast. TooLarge is one byte over
// kMaxFileBytes.
INSTANTIATE_TEST_SUITE_P(
    Files, LocalLeaderboardRecovery,
    ::testing::Values(BadFile{"NotJson", "{\"highscore\": [{\"score\": 1"},
                      BadFile{"NotAnObject", "[1, 2, 3]"},
                      BadFile{"ScoreAsText", R"({"highscore": [{"score": "12", "date": "2026-01-01"}]})"},
                      BadFile{"BadDate", R"({"highscore": [{"score": 12, "date": "yesterday"}]})"},
                      BadFile{"ScoreOf2To63", R"({"highscore": [{"score": 9223372036854775808, "date": "2026-01-01"}]})"},
                      BadFile{"ScoreOf2To64Less1",
                              R"({"highscore": [{"score": 18446744073709551615, "date": "2026-01-01"}]})"},
                      BadFile{"ZeroScore", R"({"highscore": [{"score": 0, "date": "2026-01-01"}]})"},
                      BadFile{"NegativeScore", R"({"highscore": [{"score": -70, "date": "2026-01-01"}]})"},
                      BadFile{"FractionalScore", R"({"highscore": [{"score": 12.5, "date": "2026-01-01"}]})"},
                      BadFile{"ExtraField", R"({"highscore": [{"score": 12, "date": "2026-01-01", "x": 1}]})"},
                      BadFile{"ElevenEntries", [] {
                                  std::string list = R"({"highscore": [)";
                                  for (int i = 0; i < 11; ++i) {
                                      list += std::string(i ? "," : "") + R"({"score": 1, "date": "2026-01-01"})";
                                  }
                                  return list + "]}";
                              }()},
                      BadFile{"TooLarge", std::string(LocalLeaderboard::kMaxFileBytes + 1, ' ')}),
    [](const auto& p) { return p.param.name; });

// The accepting side of the ScoreOf2To63 case: 2^63 - 1 still fits int64_t, so it loads without a
// warning.
TEST(LocalLeaderboard, ReadsTheLargestScoreItCouldHaveWritten) {
    const std::string dir = FreshTestDir();
    WriteFile(dir + "/leaderboard.json", R"({"highscore": [{"score": 9223372036854775807, "date": "2026-01-01"}]})");
    LogCapture log;
    Board b;
    b.board.Open(dir);
    EXPECT_EQ(b.Best(), Scores{9223372036854775807});
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

} // namespace
} // namespace snow::test
