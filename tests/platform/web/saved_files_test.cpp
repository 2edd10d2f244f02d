/*
 * Checks that each successful save by a store starts one write to the browser's storage, counted
 * by a FakeBrowser in place of a real page. SavedFiles is given only the browser and is never
 * handed to the stores, so it hears of their saves for as long as it exists and of none
 * afterwards. A failed save must start nothing.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "fake_browser.h"
#include "platform/services/desktop/local_leaderboard.h"
#include "platform/storage/preference_store.h"
#include "platform/diagnostics/trace.h"
#include "platform/web/saved_files.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

// Every save that lands starts a write to the browsers storage at once.
TEST(SavedFiles, EverySaveStartsAStorageWrite) {
    const std::string dir = FreshTestDir();
    FakeBrowser browser;
    Trace trace;
    {
        SavedFiles saved(browser);
        PreferenceStore prefs;
        ASSERT_TRUE(prefs.Open(dir));
        EXPECT_EQ(browser.persisted, 0) << "opening writes nothing";
        prefs.SetInt("coins", 120);
        EXPECT_EQ(browser.persisted, 0) << "a change alone is not a save";
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(browser.persisted, 1) << "the purchase is on its way before the game moves on";
        EXPECT_EQ(browser.persistedFiles.back(), prefs.FilePath()) << "named, for the journal";
        prefs.SetInt("coins", 20);
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(browser.persisted, 2) << "each save, not just the first";

        LocalLeaderboard board(trace, [] { return std::string("2026-01-01"); });
        board.Open(dir);
        // Sampled after Open, so the difference of 1 belongs to SubmitScore alone.
        const int before = browser.persisted;
        board.SubmitScore("highscore", 340);
        EXPECT_EQ(browser.persisted, before + 1) << "the leaderboard saves through the same path";
        EXPECT_NE(browser.persistedFiles.back().find("leaderboard.json"), std::string::npos);
        EXPECT_EQ(saved.Writes(), browser.persisted);
    }
    // Gone with the page's saver: a later save starts nothing.
    const int after = browser.persisted;
    PreferenceStore prefs;
    ASSERT_TRUE(prefs.Open(dir));
    // 5 differs from the 20 saved above, so this save has a real change to write.
    prefs.SetInt("coins", 5);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(browser.persisted, after);
}

TEST(SavedFiles, AFailedSaveStartsNoWrite) {
    const std::string dir = FreshTestDir();
    FakeBrowser browser;
    // Not used by name again, but it must exist while Save runs, or a count of 0 would prove
    // nothing.
    SavedFiles saved(browser);
    PreferenceStore prefs;
    ASSERT_TRUE(prefs.Open(dir));
    // The folder goes away under the store, so the replacement cannot even begin.
    std::filesystem::remove_all(dir);
    prefs.SetInt("coins", 1);
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(browser.persisted, 0);
}

} // namespace
} // namespace snow::test
