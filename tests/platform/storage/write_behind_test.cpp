// Saves a run makes every ten seconds (and the board's new entry at its end) are written by a worker, so that the
// disk's sync never holds up a frame; a save the player is told about is on disk before `Save` returns, and closing
// the store writes what is pending.
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/diagnostics/log.h"
#include "platform/diagnostics/trace.h"
#include "platform/services/desktop/local_leaderboard.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/preference_store.h"
#include "support/case_name.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

namespace fs = std::filesystem;

using snow::test::PrintTo;

int Coins(const std::string& dir) {
    return nlohmann::json::parse(ReadFile(dir + "/prefs.json"))["Coins"].get<int>();
}

/// Notes the thread each landed replacement was committed on.
class CommitThreads {
public:
    CommitThreads() { AtomicFile::SetCommitObserver(&CommitThreads::Note, this); }
    ~CommitThreads() { AtomicFile::SetCommitObserver(nullptr, nullptr); }
    CommitThreads(const CommitThreads&) = delete;
    CommitThreads& operator=(const CommitThreads&) = delete;
    [[nodiscard]] int OffThisThread() const { return m_off; }
    [[nodiscard]] int OnThisThread() const { return m_on; }

private:
    static void Note(const std::string& /*target*/, void* self) {
        auto* me = static_cast<CommitThreads*>(self);
        (std::this_thread::get_id() == me->m_caller ? me->m_on : me->m_off) += 1;
    }
    std::thread::id m_caller = std::this_thread::get_id();
    int m_on = 0;  // written only by the thread that commits, read once the store is closed
    int m_off = 0;
};

struct WriteBehindCase {
    const char* name;
    bool behind;
    int savedOnThisThread; ///< of the two saves below, a run's and a purchase's
};

class WriteBehind : public testing::TestWithParam<WriteBehindCase> {};

// The values a save takes are the ones at the save, not later ones; `Save` has them on disk when it returns; the
// saves land in order; and only with write-behind does the run's save leave the calling thread.
TEST_P(WriteBehind, TakesTheValuesAtTheSaveAndKeepsTheirOrder) {
    const std::string dir = FreshTestDir();
    CommitThreads threads;
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(dir));
        store.SetWriteBehind(GetParam().behind);
        store.SetInt("Coins", 10);
        store.SaveSoon();
        store.SetInt("Coins", 20); // changed after the save, and not saved
        store.SetWriteBehind(false); // waits for the save handed over
        EXPECT_EQ(Coins(dir), 10);

        store.SetWriteBehind(GetParam().behind);
        for (int coins = 30; coins <= 60; coins += 10) {
            store.SetInt("Coins", coins);
            store.SaveSoon();
        }
        store.SetInt("Coins", 70);
        ASSERT_TRUE(store.Save()); // a purchase: kept before the game says so
        EXPECT_EQ(Coins(dir), 70);
        store.SetInt("Coins", 80);
        store.SaveSoon();
    } // closing writes what is pending
    EXPECT_EQ(Coins(dir), 80);
    EXPECT_EQ(threads.OffThisThread() > 0, GetParam().behind);
    EXPECT_EQ(threads.OnThisThread(), GetParam().savedOnThisThread);
    PreferenceStore again;
    ASSERT_TRUE(again.Open(dir)) << "the lock went with the first store";
    EXPECT_EQ(again.GetInt("Coins"), 80);
}

INSTANTIATE_TEST_SUITE_P(, WriteBehind,
                         testing::Values(WriteBehindCase{"Off", false, 7}, WriteBehindCase{"On", true, 0}),
                         CaseName{});

// A save the worker could not write is said once, on the game's thread, at the next save; so is the recovery.
TEST(PreferenceStore, AFailedSaveBehindIsSaidOnceAtTheNextSave) {
    const std::string dir = FreshTestDir();
    PreferenceStore store;
    ASSERT_TRUE(store.Open(dir));
    store.SetWriteBehind(true);
    store.SetInt("Coins", 1);
    LogCapture log;
    fs::remove_all(dir);
    store.SaveSoon();
    store.SaveSoon();
    EXPECT_FALSE(store.Save());
    ASSERT_EQ(log.Count(LogLevel::Warning), 1) << "one reason, one line";
    EXPECT_NE(log.lines[0].message.find("No such file"), std::string::npos) << log.lines[0].message;

    fs::create_directories(dir);
    store.SaveSoon();
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(log.Contains("works again"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(Coins(dir), 1);
}

// The board's new entry at a game over goes the same way: off the game's thread, and on disk once the board closes.
TEST(LocalLeaderboard, ANewEntryBehindIsWrittenOffTheThreadByTheClose) {
    const std::string dir = FreshTestDir();
    CommitThreads threads;
    Trace trace;
    {
        LocalLeaderboard board(trace, [] { return std::string("2026-01-01"); });
        board.Open(dir);
        board.SetWriteBehind(true);
        board.SubmitScore("best", 120);
        board.SubmitScore("best", 340);
    }
    EXPECT_GT(threads.OffThisThread(), 0);
    EXPECT_EQ(threads.OnThisThread(), 0);
    LocalLeaderboard again(trace);
    again.Open(dir);
    std::vector<LeaderboardEntry> entries;
    again.TopScores("best", entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].score, 340);
    EXPECT_EQ(entries[1].score, 120);
}

} // namespace
} // namespace snow::test
