/*
 * Checks a score board kept per name, in memory alone or, once Open has named a folder, in
 * leaderboard.json there. Scores go in through SubmitScore and come back through TopScores; a
 * second board opened on the same folder shows what reached the disk. Damaged files are written
 * before Open, which is then expected to keep the original text beside the new file and to log one
 * warning. A LogCapture has to exist before the step whose warnings are counted.
 */
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/diagnostics/log.h"
#include "platform/diagnostics/trace.h"
#include "platform/services/desktop/local_leaderboard.h"
#include "support/case_name.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

namespace fs = std::filesystem;
using Scores = std::vector<int64_t>;

// Cases print as their names, not as their bytes.
using snow::test::PrintTo;

/// A board whose calendar a test turns by hand.
struct Board {
    Trace trace;
    std::string today = "2026-01-01";
    // Built from the trace, so it is declared after it: members are initialised in the order they
    // are declared. The lambda holds this Board's address and reads the day at each call, so a
    // test can change the day between two submissions; a copied Board would go on reading the day
    // of the one it was copied from.
    LocalLeaderboard board{trace, [this] { return today; }};

    // Drops the days but keeps the order TopScores gave, so comparing with a list checks the
    // ranking as well as the scores.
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

// Keeps the ten best distinct positive scores best first with the day each was first reached.
TEST(LocalLeaderboard, KeepsTheTenBestWithTheirDay) {
    Board b;
    b.board.SubmitScore("highscore", 0);
    // Twelve scores in mixed order: the board has to sort them, and 20 and 10 fall off below the
    // tenth, 30.
    for (int64_t s : {50, 10, 120, 70, 30, 90, 20, 110, 60, 40, 80, 100}) {
        b.board.SubmitScore("highscore", s);
    }
    EXPECT_EQ(b.Best(), (Scores{120, 110, 100, 90, 80, 70, 60, 50, 40, 30}));
    // The day moves on before the next submissions, so an entry's date tells which of them it came
    // from.
    b.today = "2026-02-02";
    b.board.SubmitScore("highscore", 120); // the title submits the stored best again and again
    b.board.SubmitScore("highscore", 25);  // below the tenth: not listed
    // Goes in at the top and pushes 30 off the end, which leaves 40 as the tenth.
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

// Saves after each change and reads it back leaving no temporary file.
TEST(LocalLeaderboard, SavesEachChangeAndReadsItBack) {
    const std::string dir = FreshTestDir();
    {
        // This board is destroyed at the end of the block, so the next one can know the scores
        // only from the file.
        Board b;
        b.board.Open(dir);
        b.board.SubmitScore("highscore", 40);
        b.today = "2026-03-04";
        b.board.SubmitScore("highscore", 90);
    }
    Board again;
    again.board.Open(dir);
    std::vector<LeaderboardEntry> entries;
    again.board.TopScores("highscore", entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].score, 90);
    EXPECT_EQ(entries[0].date, "2026-03-04");
    EXPECT_EQ(entries[1].score, 40);
    EXPECT_EQ(entries[1].date, "2026-01-01");
    // The whole folder is listed, so a leftover of any name would fail the comparison, not just an
    // expected one.
    std::vector<std::string> files;
    for (const auto& f : fs::directory_iterator(dir)) {
        files.push_back(f.path().filename().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{"leaderboard.json"});
}

// A failing save says why once and again only when the reason changes.
TEST(LocalLeaderboard, AFailedSaveSaysWhyOncePerReason) {
    const std::string dir = FreshTestDir();
    Board b;
    b.board.Open(dir);
    LogCapture log;
    // The folder goes only after Open has seen it, so it is the saves that fail and not the
    // opening.
    fs::remove_all(dir);
    // Rising scores make each submission a new best, so each one changes the board and wants a
    // save.
    for (int64_t score = 1; score <= 10; ++score) {
        b.board.SubmitScore("highscore", score);
    }
    ASSERT_EQ(log.Count(LogLevel::Warning), 1) << "ten failed saves, one reason";
    EXPECT_NE(log.lines[0].message.find("No such file"), std::string::npos) << log.lines[0].message;
    // A plain file now stands at the folder's path, so a save fails for another reason than a
    // missing folder.
    WriteFile(dir, "a file where the folder was");
    b.board.SubmitScore("highscore", 11);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2) << "a new reason is worth a new line";
    // The file has to go first: a directory cannot be created where a file of that name stands.
    fs::remove(dir);
    fs::create_directories(dir);
    b.board.SubmitScore("highscore", 12);
    EXPECT_TRUE(log.Contains("works again"));
    // Scores whose saves failed stayed in memory and went out with the first save that worked: of
    // 1 to 12 the ten best are read back, down to 3.
    Board again;
    again.board.Open(dir);
    EXPECT_EQ(again.Best(), (Scores{12, 11, 10, 9, 8, 7, 6, 5, 4, 3}));
}

// The base is filled by the inner braces of each case. The kept scores are those of "highscore"
// alone, whichever board is the damaged one.
struct PartlyReadableCase : NamedCase {
    std::string text;
    Scores kept;
    const char* says;
};

class LocalLeaderboardPartlyReadable : public ::testing::TestWithParam<PartlyReadableCase> {};

// A name given twice once kept only the last board without a word: like the preferences, the file is kept aside
// with one warning and what can be kept is kept.
TEST_P(LocalLeaderboardPartlyReadable, KeepsWhatItCan) {
    const std::string dir = FreshTestDir();
    const std::string path = dir + "/leaderboard.json";
    WriteFile(path, GetParam().text);
    LogCapture log;
    Board b;
    b.board.Open(dir);
    EXPECT_EQ(b.Best(), GetParam().kept);
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(GetParam().says)) << log.lines[0].message;
    EXPECT_EQ(ReadFile(path + ".corrupt"), GetParam().text);
}

// Two boards of one name are merged: 90, 40 and 70, 40 give 90, 70, 40, with the shared 40 listed
// once. A key given twice inside an entry costs its whole board, so nothing of "highscore" is
// left, while a bad entry in "weekly" leaves the 30 in "highscore" alone.
INSTANTIATE_TEST_SUITE_P(
    , LocalLeaderboardPartlyReadable,
    ::testing::Values(
        PartlyReadableCase{
            {"BoardNamedTwice"},
            R"({"highscore": [{"score": 90, "date": "2026-01-05"}, {"score": 40, "date": "2026-01-02"}],)"
            R"( "highscore": [{"score": 70, "date": "2026-01-03"}, {"score": 40, "date": "2026-01-01"}]})",
            Scores{90, 70, 40},
            R"(names "highscore" more than once)"},
        PartlyReadableCase{{"KeyTwiceInAnEntry"},
                           R"({"highscore": [{"score": 90, "score": 95, "date": "2026-01-05"}],)"
                           R"( "other": [{"score": 5, "date": "2026-01-01"}]})",
                           Scores{},
                           R"("highscore" cannot be read)"},
        PartlyReadableCase{{"OneBoardBad"},
                           R"({"weekly": [{"score": "12", "date": "2026-01-01"}],)"
                           R"( "highscore": [{"score": 30, "date": "2026-01-01"}]})",
                           Scores{30},
                           R"("weekly" cannot be read)"}),
    CaseName{});

// Two copies of a board keep the earlier day of a score and the ten best.
TEST(LocalLeaderboard, TwoCopiesOfABoardMergeTheirBest) {
    const std::string dir = FreshTestDir();
    // The two strings join into one object that names "highscore" twice. The first copy holds 10
    // to 19 and the second 15 to 24, so 15 to 19 stand in both and the ten best are 24 down to 15.
    // The earlier day is in the second copy, so keeping whichever day was read first would fail.
    std::string first = R"({"highscore": [)";
    std::string second = R"("highscore": [)";
    for (int i = 0; i < 10; ++i) {
        first += std::string(i ? "," : "") + R"({"score": )" + std::to_string(10 + i) + R"(, "date": "2026-02-01"})";
        second += std::string(i ? "," : "") + R"({"score": )" + std::to_string(15 + i) + R"(, "date": "2026-01-01"})";
    }
    WriteFile(dir + "/leaderboard.json", first + "], " + second + "]}");
    LogCapture log;
    Board b;
    b.board.Open(dir);
    EXPECT_EQ(b.Best(), (Scores{24, 23, 22, 21, 20, 19, 18, 17, 16, 15}));
    std::vector<LeaderboardEntry> entries;
    b.board.TopScores("highscore", entries);
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries.back().date, "2026-01-01") << "15 stands in both; the earlier day is when it was first reached";
    b.board.SubmitScore("highscore", 30);
    Board again;
    again.board.Open(dir);
    EXPECT_EQ(again.Best().front(), 30) << "saved as one board";
}

// The name serves as both the test's name and its folder's, so it must be unique and hold only
// characters that are valid in a test name.
struct BadFile {
    std::string name;
    std::string text;
};

class LocalLeaderboardRecovery : public ::testing::TestWithParam<BadFile> {};

// Keeps a bad file aside with one warning and starts afresh.
TEST_P(LocalLeaderboardRecovery, SetsBadFileAside) {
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
    // A save after the recovery writes a new leaderboard.json and must leave the copy set aside as
    // it was.
    b.board.SubmitScore("highscore", 70);
    Board again;
    again.board.Open(dir);
    EXPECT_EQ(again.Best(), Scores{70});
    EXPECT_EQ(ReadFile(path + ".corrupt"), GetParam().text);
}

// Here the file as a whole or its only board is bad, so nothing is kept. 9223372036854775808 is
// one more than int64_t holds, and 18446744073709551615 would turn into -1 if it were converted to
// a signed 64-bit number.
INSTANTIATE_TEST_SUITE_P(
    , LocalLeaderboardRecovery,
    ::testing::Values(BadFile{"NotJson", "{\"highscore\": [{\"score\": 1"}, BadFile{"NotAnObject", "[1, 2, 3]"},
                      BadFile{"ScoreAsText", R"({"highscore": [{"score": "12", "date": "2026-01-01"}]})"},
                      BadFile{"BadDate", R"({"highscore": [{"score": 12, "date": "yesterday"}]})"},
                      BadFile{"ScoreOf2To63", R"({"highscore": [{"score": 9223372036854775808, "date": "2026-01-01"}]})"},
                      BadFile{"ScoreOf2To64Less1",
                              R"({"highscore": [{"score": 18446744073709551615, "date": "2026-01-01"}]})"},
                      BadFile{"ZeroScore", R"({"highscore": [{"score": 0, "date": "2026-01-01"}]})"},
                      BadFile{"NegativeScore", R"({"highscore": [{"score": -70, "date": "2026-01-01"}]})"},
                      BadFile{"FractionalScore", R"({"highscore": [{"score": 12.5, "date": "2026-01-01"}]})"},
                      BadFile{"ExtraField", R"({"highscore": [{"score": 12, "date": "2026-01-01", "x": 1}]})"},
                      BadFile{"ElevenEntries",
                              [] {
                                  // Eleven entries are one more than a board lists. The comma goes
                                  // before each entry but the first, so the text stays well-formed
                                  // JSON.
                                  std::string list = R"({"highscore": [)";
                                  for (int i = 0; i < 11; ++i) {
                                      list += std::string(i ? "," : "") + R"({"score": 1, "date": "2026-01-01"})";
                                  }
                                  return list + "]}";
                              }()},
                      BadFile{"TooLarge", std::string(LocalLeaderboard::kMaxFileBytes + 1, ' ')}),
    [](const auto& p) { return p.param.name; });

// 2^63 - 1 is the largest int64_t, one below the smallest score refused for its size above, so the
// limit must not shut it out or cause a warning.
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
