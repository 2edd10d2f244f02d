/*
 * Checks an integer key-value store that lives in memory and writes prefs.json when Save is
 * called. The tests look at both sides: the values read back through the store and the files left
 * in a fresh folder. Open reads an existing file or, when its content is unacceptable, moves it to
 * a .corrupt name, logs one warning and starts empty. A LogCapture created before Open counts
 * those messages.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/preference_store.h"
#include "support/case_name.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

namespace fs = std::filesystem;

std::string PrefsFile(const std::string& dir) {
    return dir + "/prefs.json";
}

TEST(PreferenceStore, ReadsZeroForAMissingKeyAndKeepsKeysCaseSensitive) {
    PreferenceStore store;
    EXPECT_EQ(store.GetInt("Coins"), 0);
    // Checked after GetInt, so a read that created the missing key would fail here.
    EXPECT_FALSE(store.HasKey("Coins"));
    store.SetInt("RemoveAds", 1);
    EXPECT_TRUE(store.HasKey("RemoveAds"));
    EXPECT_FALSE(store.HasKey("removeAd"));
    // This key differs from the stored one in case alone; the one above also lacks the final s.
    EXPECT_FALSE(store.HasKey("removeads"));
    store.SetInt("RemoveAds", -7);
    EXPECT_EQ(store.GetInt("RemoveAds"), -7);
    EXPECT_TRUE(store.Save()) << "a store without a folder saves to memory";
}

TEST(PreferenceStore, SaveWritesCompleteJsonThatTheNextOpenReads) {
    const std::string dir = FreshTestDir();
    {
        PreferenceStore store;
        store.Open(dir);
        EXPECT_FALSE(fs::exists(PrefsFile(dir))) << "opening writes nothing";
        store.SetInt("Coins", 1234);
        store.SetInt("highscore", 2147483647);
        // Written as a subtraction because 2147483648 does not fit an int; this way the lowest int
        // value is reached without leaving the type.
        store.SetInt("sound", -2147483647 - 1);
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(fs::exists(PrefsFile(dir) + ".tmp"));
        // With exceptions turned off, bad JSON gives a discarded value, so the assertion below can
        // print the file's text.
        nlohmann::json doc = nlohmann::json::parse(ReadFile(PrefsFile(dir)), nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << ReadFile(PrefsFile(dir));
        EXPECT_EQ(doc, (nlohmann::json{{"Coins", 1234}, {"highscore", 2147483647}, {"sound", -2147483647 - 1}}));
        store.SetInt("Coins", 5);
        // Not saved: the file still has the saved value.
        EXPECT_EQ(nlohmann::json::parse(ReadFile(PrefsFile(dir)))["Coins"], 1234);
    }
    PreferenceStore again;
    LogCapture log;
    again.Open(dir);
    EXPECT_TRUE(log.lines.empty());
    // 1234, not the later 5: leaving the scope above does not save.
    EXPECT_EQ(again.GetInt("Coins"), 1234);
    EXPECT_EQ(again.GetInt("highscore"), 2147483647);
    EXPECT_EQ(again.GetInt("sound"), -2147483647 - 1);
    EXPECT_EQ(again.All().size(), 3u);
}

TEST(PreferenceStore, ALeftoverTemporaryFileFromACrashDoesNotMatter) {
    const std::string dir = FreshTestDir();
    WriteFile(PrefsFile(dir), R"({"Coins": 40})");
    // Reading this file instead of prefs.json would show up as 9999 or as a logged message.
    WriteFile(PrefsFile(dir) + ".tmp", R"({"Coins": 9999, "trunc)");
    PreferenceStore store;
    LogCapture log;
    store.Open(dir);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(store.GetInt("Coins"), 40);
    // The next Save must get past the leftover, keep the loaded 40 and leave no .tmp behind.
    store.SetInt("Armour", 2);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(nlohmann::json::parse(ReadFile(PrefsFile(dir))), (nlohmann::json{{"Coins", 40}, {"Armour", 2}}));
    EXPECT_FALSE(fs::exists(PrefsFile(dir) + ".tmp"));
}

TEST(PreferenceStore, OpeningMakesAMissingFolder) {
    const std::string dir = FreshTestDir() + "/deeper/still";
    PreferenceStore store;
    store.Open(dir);
    store.SetInt("Coins", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(fs::exists(PrefsFile(dir)));
}

TEST(PreferenceStore, ASecondCorruptFileIsKeptBesideTheFirst) {
    const std::string dir = FreshTestDir();
    WriteFile(PrefsFile(dir), "first {");
    {
        // This round moves the first bad file to .corrupt and saves a good prefs.json, which the
        // second bad text then replaces. With .corrupt taken, the next Open must pick .corrupt.1.
        PreferenceStore store;
        store.Open(dir);
        store.SetInt("Coins", 3);
        ASSERT_TRUE(store.Save());
    }
    WriteFile(PrefsFile(dir), "second {");
    PreferenceStore store;
    LogCapture log;
    store.Open(dir);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].message.find("prefs.json.corrupt.1"), std::string::npos) << log.lines[0].message;
    EXPECT_EQ(ReadFile(PrefsFile(dir) + ".corrupt"), "first {");
    EXPECT_EQ(ReadFile(PrefsFile(dir) + ".corrupt.1"), "second {");
    EXPECT_TRUE(store.All().empty());
}

// content is turned into a std::string up to its first null byte, so a case with an embedded null
// would be cut short.
struct CorruptCase : NamedCase {
    const char* content;
};

class CorruptPreferences : public testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptPreferences, AreKeptAsideWithOneWarningAndNeverOverwritten) {
    const std::string dir = FreshTestDir();
    const std::string original = GetParam().content;
    WriteFile(PrefsFile(dir), original);

    PreferenceStore store;
    LogCapture log;
    store.Open(dir);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
    EXPECT_NE(log.lines[0].message.find("prefs.json.corrupt"), std::string::npos) << log.lines[0].message;
    EXPECT_TRUE(store.All().empty());
    EXPECT_EQ(store.GetInt("Coins"), 0);
    // The bad file is gone from its old name, so the Save below has nothing of the player's to
    // overwrite.
    EXPECT_FALSE(fs::exists(PrefsFile(dir)));
    EXPECT_EQ(ReadFile(PrefsFile(dir) + ".corrupt"), original);

    store.SetInt("Coins", 7);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadFile(PrefsFile(dir) + ".corrupt"), original);
    EXPECT_EQ(nlohmann::json::parse(ReadFile(PrefsFile(dir))), (nlohmann::json{{"Coins", 7}}));
    EXPECT_EQ(log.lines.size(), 1u);
}

// 4294967296 is 2^32, whose low 32 bits are zero, so a narrowing read would pass it off as 0
// instead of rejecting it.
INSTANTIATE_TEST_SUITE_P(Cases, CorruptPreferences,
                         testing::Values(CorruptCase{"Truncated", R"({"Coins": 12, "Bo)"}, CorruptCase{"Empty", ""},
                                         CorruptCase{"NotAnObject", "[1, 2, 3]"},
                                         CorruptCase{"AStringValue", R"({"Coins": "12"})"},
                                         CorruptCase{"AFraction", R"({"Coins": 1.5})"},
                                         CorruptCase{"TooLargeForAnInt", R"({"Coins": 4294967296})"},
                                         CorruptCase{"Binary", "\x89PNG\r\n\x1a\n"}),
                         CaseName{});

} // namespace
} // namespace snow::test
