/*
 * Tests PreferenceStore on real folders: integers kept in memory under string keys, written to
 * prefs.json by Save and read back by the next Open. A typical test puts a file in a fresh folder,
 * opens a store while a LogCapture records the warnings, then compares the store, the files on
 * disk and the log. An open store holds its folder until it is destroyed, so a test that reopens a
 * folder ends the first store by scope or reset, unless the refusal is what it checks. Later
 * groups cover the lock file and the bound on the number of keys.
 */
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "alloc_counter.h"
#include "platform/diagnostics/log.h"
#include "platform/storage/preference_store.h"
#include "support/case_name.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

namespace fs = std::filesystem;

std::string PrefsFile(const std::string& dir) {
    return dir + "/prefs.json";
}

// Reads zero for a missing key and keeps keys case sensitive.
TEST(PreferenceStore, MissingIsZeroKeysKeepCase) {
    PreferenceStore store;
    EXPECT_EQ(store.GetInt("Coins"), 0);
    EXPECT_FALSE(store.HasKey("Coins"));
    store.SetInt("RemoveAds", 1);
    EXPECT_TRUE(store.HasKey("RemoveAds"));
    // Neither a shorter name in another case nor the same letters in lower case may find
    // RemoveAds.
    EXPECT_FALSE(store.HasKey("removeAd"));
    EXPECT_FALSE(store.HasKey("removeads"));
    store.SetInt("RemoveAds", -7);
    EXPECT_EQ(store.GetInt("RemoveAds"), -7);
    EXPECT_TRUE(store.Save()) << "a store without a folder saves to memory";
}

// Save writes complete JSON that the next open reads.
TEST(PreferenceStore, SaveWritesWhatOpenReads) {
    const std::string dir = FreshTestDir();
    {
        // The scope ends this store, and with it its hold on the folder, before the second one
        // opens.
        PreferenceStore store;
        store.Open(dir);
        EXPECT_FALSE(fs::exists(PrefsFile(dir))) << "opening writes nothing";
        store.SetInt("Coins", 1234);
        store.SetInt("highscore", 2147483647);
        // The smallest 32-bit integer, written as a subtraction because 2147483648 does not fit an
        // int before the minus sign is applied.
        store.SetInt("sound", -2147483647 - 1);
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(fs::exists(PrefsFile(dir) + ".tmp"));
        // With exceptions turned off, broken JSON gives a discarded value, which the next line can
        // report together with the file's text.
        nlohmann::json doc = nlohmann::json::parse(ReadFile(PrefsFile(dir)), nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << ReadFile(PrefsFile(dir));
        // Compares the whole document, so an extra key in the file fails as surely as a missing
        // one.
        EXPECT_EQ(doc, (nlohmann::json{{"Coins", 1234}, {"highscore", 2147483647}, {"sound", -2147483647 - 1}}));
        store.SetInt("Coins", 5);
        // Not saved: the file still has the saved value.
        EXPECT_EQ(nlohmann::json::parse(ReadFile(PrefsFile(dir)))["Coins"], 1234);
    }
    PreferenceStore again;
    // Capturing starts before Open, so a complaint about a file the store wrote itself would be
    // seen.
    LogCapture log;
    again.Open(dir);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(again.GetInt("Coins"), 1234);
    EXPECT_EQ(again.GetInt("highscore"), 2147483647);
    EXPECT_EQ(again.GetInt("sound"), -2147483647 - 1);
    EXPECT_EQ(again.All().size(), 3u);
}

// A leftover temporary file from a crash does not matter.
TEST(PreferenceStore, ALeftoverTempFileIsHarmless) {
    const std::string dir = FreshTestDir();
    WriteFile(PrefsFile(dir), R"({"Coins": 40})");
    // Cut off in the middle of a string and holding another number, so reading it in place of
    // prefs.json would show up as 9999 or as a warning.
    WriteFile(PrefsFile(dir) + ".tmp", R"({"Coins": 9999, "trunc)");
    PreferenceStore store;
    LogCapture log;
    store.Open(dir);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(store.GetInt("Coins"), 40);
    store.SetInt("Armour", 2);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(nlohmann::json::parse(ReadFile(PrefsFile(dir))), (nlohmann::json{{"Coins", 40}, {"Armour", 2}}));
    // The save has to succeed although the temporary name is taken, and must leave nothing under
    // it.
    EXPECT_FALSE(fs::exists(PrefsFile(dir) + ".tmp"));
}

// Two levels are missing here, so Open has to make the parent folder as well as the last one.
TEST(PreferenceStore, OpeningMakesAMissingFolder) {
    const std::string dir = FreshTestDir() + "/deeper/still";
    PreferenceStore store;
    store.Open(dir);
    store.SetInt("Coins", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(fs::exists(PrefsFile(dir)));
}

// The name for a kept file gains a number when .corrupt is taken, so an earlier bad file is not
// lost to a later one.
TEST(PreferenceStore, ASecondCorruptFileIsKeptBesideTheFirst) {
    const std::string dir = FreshTestDir();
    WriteFile(PrefsFile(dir), "first {");
    {
        // Opening sets the first bad file aside, and the save then puts a good prefs.json in its
        // place. The store must be gone before the next Open, or that one would be refused.
        PreferenceStore store;
        store.Open(dir);
        store.SetInt("Coins", 3);
        ASSERT_TRUE(store.Save());
    }
    WriteFile(PrefsFile(dir), "second {");
    PreferenceStore store;
    // Started after the first round, so the single line counted below belongs to the second bad
    // file.
    LogCapture log;
    store.Open(dir);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].message.find("prefs.json.corrupt.1"), std::string::npos) << log.lines[0].message;
    EXPECT_EQ(ReadFile(PrefsFile(dir) + ".corrupt"), "first {");
    EXPECT_EQ(ReadFile(PrefsFile(dir) + ".corrupt.1"), "second {");
    EXPECT_TRUE(store.All().empty());
}

// Keeps every readable key of an object with some unusable values.
TEST(PreferenceStore, KeepsTheReadableKeys) {
    const std::string dir = FreshTestDir();
    // Two values fit and four do not: a string, a fraction, 4294967296, which is beyond 32 bits,
    // and an array. Each key is judged by itself, so a bad value does not cost the player the good
    // ones.
    const std::string original =
        R"({"Coins": 1200, "BoatNum": 3, "sound": "on", "highscore": 1.5, "LifeHit": 4294967296, "Armour": [2]})";
    WriteFile(PrefsFile(dir), original);
    PreferenceStore store;
    LogCapture log;
    store.Open(dir);
    ASSERT_EQ(log.lines.size(), 1u);
    const std::string& warning = log.lines[0].message;
    for (const char* dropped : {"\"sound\"", "\"highscore\"", "\"LifeHit\"", "\"Armour\""}) {
        EXPECT_NE(warning.find(dropped), std::string::npos) << dropped << " in: " << warning;
    }
    // The warning names what was lost, and Coins was not.
    EXPECT_EQ(warning.find("Coins"), std::string::npos) << warning;
    EXPECT_EQ(store.All(), (std::map<std::string, int32_t, std::less<>>{{"BoatNum", 3}, {"Coins", 1200}}));
    EXPECT_EQ(ReadFile(PrefsFile(dir) + ".corrupt"), original) << "the original is kept aside all the same";
    ASSERT_TRUE(store.Save());
    // The next save writes the kept keys only; the dropped ones survive in the .corrupt copy.
    EXPECT_EQ(nlohmann::json::parse(ReadFile(PrefsFile(dir))), (nlohmann::json{{"BoatNum", 3}, {"Coins", 1200}}));
}

// A file that is no file or too large is set aside without being read.
TEST(PreferenceStore, SetsAsideANonFileOrHugeFile) {
    const std::string dir = FreshTestDir();
    // A FIFO would block a plain open until something writes to it.
    ASSERT_EQ(::mkfifo(PrefsFile(dir).c_str(), 0600), 0);
    {
        PreferenceStore store;
        LogCapture log;
        store.Open(dir);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].message.find("not a regular file"), std::string::npos) << log.lines[0].message;
        EXPECT_TRUE(fs::is_fifo(PrefsFile(dir) + ".corrupt"));
    }
    // Valid JSON padded with spaces to twelve bytes over the limit, so its size is the only ground
    // for setting it aside.
    WriteFile(PrefsFile(dir), "{\"Coins\": 1" + std::string(PreferenceStore::kMaxFileBytes, ' ') + "}");
    PreferenceStore store;
    LogCapture log;
    store.Open(dir);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].message.find("larger than"), std::string::npos) << log.lines[0].message;
    EXPECT_TRUE(store.All().empty());
    // The FIFO from the first half already holds the .corrupt name, so this file gets the next
    // one.
    EXPECT_TRUE(fs::exists(PrefsFile(dir) + ".corrupt.1"));
}

// Saving never follows a symlink planted in the folder.
TEST(PreferenceStore, SavingNeverFollowsASymlink) {
    const std::string dir = FreshTestDir();
    const std::string outside = FreshTestDir("outside") + "/victim.txt";
    WriteFile(outside, "precious");
    // The link stands at the temporary name beside prefs.json. Opening that name for writing in
    // the ordinary way would empty the file outside.
    fs::create_symlink(outside, PrefsFile(dir) + ".tmp");
    PreferenceStore store;
    store.Open(dir);
    store.SetInt("Coins", 5);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadFile(outside), "precious");
    // A symlink as prefs.json itself is replaced by the save, not written through.
    fs::remove(PrefsFile(dir));
    fs::create_symlink(outside, PrefsFile(dir));
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadFile(outside), "precious");
    EXPECT_FALSE(fs::is_symlink(PrefsFile(dir)));
    EXPECT_EQ(nlohmann::json::parse(ReadFile(PrefsFile(dir))), (nlohmann::json{{"Coins", 5}}));
    // Looks through the whole folder rather than for one name, so a temporary file under a varied
    // name is caught too, as is the planted link.
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

// A second store on the same folder is refused until the first closes.
TEST(PreferenceStore, ASecondStoreIsRefused) {
    const std::string dir = FreshTestDir();
    // Held by pointer so that the test can destroy it midway and free the folder while the second
    // store lives on.
    auto first = std::make_unique<PreferenceStore>();
    ASSERT_TRUE(first->Open(dir));
    first->SetInt("Coins", 10);
    ASSERT_TRUE(first->Save());

    PreferenceStore second;
    EXPECT_FALSE(second.Open(dir));
    EXPECT_NE(second.OpenError().find("in use by another"), std::string::npos) << second.OpenError();
    // Changes the refused store's memory only: its Save reports success, yet the file must still
    // hold 10.
    second.SetInt("Coins", 0);
    EXPECT_TRUE(second.Save()) << "a refused store lives in memory";
    EXPECT_EQ(nlohmann::json::parse(ReadFile(PrefsFile(dir))), (nlohmann::json{{"Coins", 10}}));

    first.reset();
    // The same object may try again after a refusal. What it reads from disk replaces the 0 set
    // while it was refused.
    EXPECT_TRUE(second.Open(dir));
    EXPECT_EQ(second.GetInt("Coins"), 10);
}

// A failing save says why once and again only when the reason changes.
TEST(PreferenceStore, AFailingSaveSaysWhyOnce) {
    const std::string dir = FreshTestDir();
    PreferenceStore store;
    store.Open(dir);
    store.SetInt("Coins", 1);
    LogCapture log;
    // Takes the folder away under an open store, which makes the following saves fail for the same
    // reason twice. Only the first of them may log.
    fs::remove_all(dir);
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.Save());
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_NE(log.lines[0].message.find("No such file"), std::string::npos) << log.lines[0].message;

    // A regular file now stands where the folder was, so the system gives a different error and a
    // second line is due.
    WriteFile(dir, "a file where the folder was");
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(log.Count(LogLevel::Warning), 2) << "a new reason is worth a new line";

    fs::remove(dir);
    fs::create_directories(dir);
    // The store recovers without being reopened, and the value it held through the failures
    // reaches the new folder.
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(log.Contains("works again"));
    EXPECT_EQ(nlohmann::json::parse(ReadFile(PrefsFile(dir))), (nlohmann::json{{"Coins", 1}}));
}

// Saves come every ten seconds of a run; after the first one has sized the buffers, they do not touch the heap.
TEST(PreferenceStore, ASaveAfterTheFirstAllocatesNothing) {
    if (!bench::AllocationsCounted()) {
        GTEST_SKIP() << "allocations are not counted in this build";
    }
    const std::string dir = FreshTestDir();
    PreferenceStore store;
    store.Open(dir);
    store.SetInt("Coins", 10);
    store.SetInt("highscore", 250);
    ASSERT_TRUE(store.Save());
    // The text grows from two digits to ten, so the second save is longer than the first and must
    // still fit the buffers the first one left.
    store.SetInt("Coins", 2147483647);
    // Read after SetInt, so that only what Save allocates is counted.
    const uint64_t before = bench::AllocationCount();
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(bench::AllocationCount() - before, 0u);
}

TEST(PreferenceStore, AddingSaturatesAtTheIntegerLimits) {
    struct Case {
        int32_t start;
        int32_t add;
        int32_t expected;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // The rows cover both limits and plain sums: five below the maximum plus 10 stops at the
    // maximum, one above the minimum minus 5 stops at the minimum, and -3 plus 10 gives 7. Plain
    // int32_t addition would overflow in the limit rows, which is undefined behaviour.
    for (const Case& c :
         {Case{10, 10, 20}, Case{kMax - 5, 10, kMax}, Case{kMax, 1, kMax}, Case{kMin + 1, -5, kMin}, Case{-3, 10, 7}}) {
        PreferenceStore store;
        store.SetInt("Coins", c.start);
        store.AddInt("Coins", c.add);
        EXPECT_EQ(store.GetInt("Coins"), c.expected) << c.start << " + " << c.add;
    }
}

struct CorruptCase : NamedCase {
    // Turned into a string up to its first null byte, so a row cannot hold content with a null
    // byte inside.
    const char* content;
};

class CorruptPreferences : public testing::TestWithParam<CorruptCase> {};

// Are kept aside with one warning and never overwritten.
TEST_P(CorruptPreferences, AreKeptAside) {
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
    // The bad file has left its own name before anything is saved, so the save below has nothing
    // of the player's to overwrite.
    EXPECT_FALSE(fs::exists(PrefsFile(dir)));
    EXPECT_EQ(ReadFile(PrefsFile(dir) + ".corrupt"), original);

    store.SetInt("Coins", 7);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadFile(PrefsFile(dir) + ".corrupt"), original);
    EXPECT_EQ(nlohmann::json::parse(ReadFile(PrefsFile(dir))), (nlohmann::json{{"Coins", 7}}));
    // Saving after a bad file is ordinary work and adds no second warning.
    EXPECT_EQ(log.lines.size(), 1u);
}

// The rows differ in what is wrong: text that is no JSON, an empty file, JSON that is not an
// object, and objects whose only value is not a 32-bit integer. In the last kind no key is left to
// keep, so the store ends up empty like the others.
INSTANTIATE_TEST_SUITE_P(, CorruptPreferences,
                         testing::Values(CorruptCase{"Truncated", R"({"Coins": 12, "Bo)"}, CorruptCase{"Empty", ""},
                                         CorruptCase{"NotAnObject", "[1, 2, 3]"},
                                         CorruptCase{"AStringValue", R"({"Coins": "12"})"},
                                         CorruptCase{"AFraction", R"({"Coins": 1.5})"},
                                         CorruptCase{"TooLargeForAnInt", R"({"Coins": 4294967296})"},
                                         CorruptCase{"Binary", "\x89PNG\r\n\x1a\n"}),
                         CaseName{});

struct LockPlantCase : NamedCase {
    // Returns nothing because the ASSERT macro in the Fifo row can only be used in a function
    // returning void.
    void (*plant)(const std::string& lockPath, const std::string& outside);
    // Words the refusal must contain, so the player is told what stands at the lock's name and not
    // just that the start failed.
    const char* says;
};

class PreferenceLockFile : public testing::TestWithParam<LockPlantCase> {};

// Each of these once turned the lock off without a word, and two games then ran on one folder.
TEST_P(PreferenceLockFile, NotARegularFileRefusesTheStart) {
    const std::string dir = FreshTestDir();
    const std::string outside = FreshTestDir("outside") + "/victim.txt";
    WriteFile(outside, "precious");
    // A good file with a value in it, so an empty store after Open proves that it was not read.
    WriteFile(PrefsFile(dir), R"({"Coins": 5})");
    const std::string lock = dir + "/prefs.lock";
    GetParam().plant(lock, outside);
    PreferenceStore first;
    EXPECT_FALSE(first.Open(dir));
    EXPECT_NE(first.OpenError().find(lock), std::string::npos) << first.OpenError();
    EXPECT_NE(first.OpenError().find(GetParam().says), std::string::npos) << first.OpenError();
    // The reason has to stay on one line.
    EXPECT_EQ(first.OpenError().find('\n'), std::string::npos);
    EXPECT_TRUE(first.All().empty()) << "nothing in the folder was read";
    // The refused store saves to memory and reports success, which is why the file's exact text is
    // compared next.
    ASSERT_TRUE(first.Save());
    EXPECT_EQ(ReadFile(PrefsFile(dir)), R"({"Coins": 5})") << "nor written";
    EXPECT_EQ(ReadFile(outside), "precious");
    PreferenceStore second;
    EXPECT_FALSE(second.Open(dir)) << "and so a second game is refused too";
}

INSTANTIATE_TEST_SUITE_P(
    , PreferenceLockFile,
    testing::Values(
        LockPlantCase{{"Symlink"},
                      [](const std::string& lock, const std::string& outside) { fs::create_symlink(outside, lock); },
                      "is a symbolic link"},
        LockPlantCase{{"DanglingSymlink"},
                      [](const std::string& lock, const std::string& outside) {
                          // The link's target does not exist. An open that followed links and
                          // created files would make it, outside the folder.
                          fs::create_symlink(outside + ".none", lock);
                      },
                      "is a symbolic link"},
        LockPlantCase{{"Folder"}, [](const std::string& lock, const std::string&) { fs::create_directory(lock); },
                      "is not a regular file"},
        LockPlantCase{{"Fifo"},
                      [](const std::string& lock, const std::string&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
                      "is not a regular file"}),
    CaseName{});

// The lock is not the file's mere existence: a leftover file lets the first store in, and only a
// store that is still open keeps the second one out.
TEST(PreferenceStore, ALockFileLeftByAKilledGameIsTakenAgain) {
    const std::string dir = FreshTestDir();
    WriteFile(dir + "/prefs.lock", "");
    PreferenceStore store;
    EXPECT_TRUE(store.Open(dir)) << store.OpenError();
    PreferenceStore second;
    EXPECT_FALSE(second.Open(dir));
    EXPECT_NE(second.OpenError().find("in use by another Snowlane game"), std::string::npos) << second.OpenError();
}

/// A preference file of `keys` valid keys "k0000" and on, each holding its own number.
std::string ManyKeys(size_t keys) {
    std::string text = "{";
    for (size_t i = 0; i < keys; ++i) {
        // Pads to five digits, so 7 gives k00007 and 4095 gives k04095, and sorting by text keeps
        // the order of the numbers. The size check keeps the unsigned subtraction from wrapping
        // for longer numbers.
        const std::string digits = std::to_string(i);
        const std::string name = "k" + std::string(digits.size() < 5 ? 5 - digits.size() : 0, '0') + digits;
        text += std::string(i ? ", " : "") + "\"" + name + "\": " + std::to_string(i);
    }
    return text + "}";
}

// The file holds 4099 keys, k00000 to k04098. The first 4096 are kept, so k04095 is the last one
// in and three are reported as left out.
TEST(PreferenceStore, AFileOfMoreKeysThanTheBoundIsReadUpToItAndSaysSo) {
    const std::string dir = FreshTestDir();
    const std::string original = ManyKeys(PreferenceStore::kMaxKeys + 3);
    WriteFile(PrefsFile(dir), original);
    PreferenceStore store;
    LogCapture log;
    store.Open(dir);
    ASSERT_EQ(log.lines.size(), 1u);
    const std::string& warning = log.lines[0].message;
    EXPECT_NE(warning.find("more than 4096 keys (3 more)"), std::string::npos) << warning;
    // The dropped values are fine as integers, so the warning must not blame their size or type.
    EXPECT_EQ(warning.find("32-bit"), std::string::npos) << "no false reason: " << warning;
    EXPECT_EQ(store.All().size(), PreferenceStore::kMaxKeys);
    EXPECT_EQ(store.GetInt("k04095"), 4095);
    EXPECT_FALSE(store.HasKey("k04096"));
    // The whole file is kept aside, since the next save would otherwise lose the three extra keys
    // for good.
    EXPECT_EQ(ReadFile(PrefsFile(dir) + ".corrupt"), original);
}

// Exactly 4096 keys is still within the bound: nothing is dropped and nothing is logged.
TEST(PreferenceStore, AFileAtTheBoundReadsWhole) {
    const std::string dir = FreshTestDir();
    WriteFile(PrefsFile(dir), ManyKeys(PreferenceStore::kMaxKeys));
    PreferenceStore store;
    LogCapture log;
    store.Open(dir);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(store.All().size(), PreferenceStore::kMaxKeys);
}

TEST(PreferenceStore, NeverSavesAFileItWouldRefuse) {
    // A store near the bound that the game seeds with more new keys than fit: what it saves reads back whole.
    const std::string dir = FreshTestDir();
    // Leaves room for four keys. Of the thirteen added below, seed0 to seed3 fit and the other
    // nine are refused.
    WriteFile(PrefsFile(dir), ManyKeys(PreferenceStore::kMaxKeys - 4));
    {
        PreferenceStore store;
        LogCapture log;
        store.Open(dir);
        EXPECT_TRUE(log.lines.empty());
        for (int i = 0; i < 13; ++i) {
            store.SetInt("seed" + std::to_string(i), i + 1);
        }
        EXPECT_EQ(store.All().size(), PreferenceStore::kMaxKeys);
        EXPECT_EQ(log.CountContaining("the most it keeps"), 1) << "one warning, not one per key";
        EXPECT_EQ(store.GetInt("seed3"), 4);
        EXPECT_FALSE(store.HasKey("seed4"));
        // Being full stops new keys only.
        store.SetInt("k00007", 70); // a kept key still changes
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore again;
    LogCapture log;
    again.Open(dir);
    EXPECT_TRUE(log.lines.empty()) << "the saved file is read back without complaint";
    EXPECT_EQ(again.All().size(), PreferenceStore::kMaxKeys);
    EXPECT_EQ(again.GetInt("k00007"), 70);
    EXPECT_EQ(again.GetInt("seed0"), 1);
    EXPECT_FALSE(fs::exists(PrefsFile(dir) + ".corrupt"));
}

// Replace keeps to the same bound as Open and SetInt: of 4106 values 4096 stay, with one warning
// for the lot.
TEST(PreferenceStore, StartingValuesKeepToTheBound) {
    std::map<std::string, int32_t, std::less<>> many;
    for (size_t i = 0; i < PreferenceStore::kMaxKeys + 10; ++i) {
        many["p" + std::to_string(100000 + i)] = 1;
    }
    PreferenceStore store;
    LogCapture log;
    store.Replace(many);
    EXPECT_EQ(store.All().size(), PreferenceStore::kMaxKeys);
    EXPECT_EQ(log.CountContaining("more than the 4096"), 1);
}

// Only something planted at the lock's name refuses the start: a lock file that cannot be made (here no descriptor
// is left, as a full disk leaves no inode) once refused it as "not a regular file".
TEST(PreferenceStore, ALockFileThatCannotBeMadeRefusesNothing) {
    const std::string dir = FreshTestDir();
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    // The kernel hands out the lowest free descriptor, and none at or above the limit.
    const int lowestFree = ::dup(0);
    // Closed again at once; the number is wanted, not the descriptor.
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit none = old;
    // With the limit at the lowest free number no new descriptor can be had, while those already
    // open go on working.
    none.rlim_cur = static_cast<rlim_t>(lowestFree);
    PreferenceStore store;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    // The result is only stored here. The limit is put back before the checks, so that a failing
    // one can still open files to report itself.
    const bool opened = store.Open(dir);
    ::setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_TRUE(opened) << store.OpenError();
    // Shows that the shortage took effect: the store opened without a lock file.
    EXPECT_FALSE(fs::exists(dir + "/prefs.lock"));
}

} // namespace
} // namespace snow::test
