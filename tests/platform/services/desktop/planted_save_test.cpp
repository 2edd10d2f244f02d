#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include "platform/diagnostics/log.h"
#include "platform/diagnostics/trace.h"
#include "platform/services/desktop/local_leaderboard.h"
#include "platform/storage/preference_store.h"
#include "support/case_name.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

namespace fs = std::filesystem;
// Cases print as their names, not as their bytes.
using snow::test::PrintTo;

/// The game's two saves in one data folder, opened as the game opens them: the preferences (and with them the
/// folder's lock) first, then the leaderboard.
struct Saves {
    Trace trace;
    PreferenceStore prefs;
    LocalLeaderboard board{trace, [] { return std::string("2026-01-01"); }};

    void Open(const std::string& dir) {
        ASSERT_TRUE(prefs.Open(dir)) << prefs.OpenError();
        board.Open(dir);
    }
};

/// One of the saves, and how to read and write the number it holds.
struct SaveFile {
    const char* name;
    const char* file;
    const char* holding987654; ///< the file as the game would write it with 987,654 in it
    int64_t (*read)(Saves&);
    bool (*write)(Saves&, int64_t);
};

int64_t BestScore(Saves& s) {
    std::vector<LeaderboardEntry> entries;
    s.board.TopScores("highscore", entries);
    return entries.empty() ? 0 : entries.front().score;
}

const SaveFile kSaveFiles[] = {
    {"Prefs", "prefs.json", "{\n  \"Coins\": 987654\n}\n", [](Saves& s) -> int64_t { return s.prefs.GetInt("Coins"); },
     [](Saves& s, int64_t v) {
         s.prefs.SetInt("Coins", static_cast<int32_t>(v));
         return s.prefs.Save();
     }},
    {"Board", "leaderboard.json", R"({"highscore": [{"score": 987654, "date": "2025-12-31"}]})", &BestScore,
     [](Saves& s, int64_t v) {
         s.board.SubmitScore("highscore", v);
         return BestScore(s) == v;
     }},
};

/// Something that is not a regular file, put at a save's name; `outside` holds a real save of the player's.
struct Plant {
    const char* name;
    bool (*plant)(const std::string& at, const std::string& outside);
    fs::file_type kept; ///< what must be found kept aside afterwards
};

const Plant kPlants[] = {
    {"Symlink", [](const std::string& at, const std::string& outside) {
         fs::create_symlink(outside, at);
         return true;
     }, fs::file_type::symlink},
    {"DanglingSymlink", [](const std::string& at, const std::string& outside) {
         fs::create_symlink(outside + ".gone", at);
         return true;
     }, fs::file_type::symlink},
    {"SymlinkToAFifo", [](const std::string& at, const std::string& outside) {
         fs::create_symlink(outside + ".fifo", at);
         return ::mkfifo((outside + ".fifo").c_str(), 0600) == 0;
     }, fs::file_type::symlink},
    {"Fifo", [](const std::string& at, const std::string&) { return ::mkfifo(at.c_str(), 0600) == 0; },
     fs::file_type::fifo},
    {"Folder", [](const std::string& at, const std::string&) { return fs::create_directory(at); },
     fs::file_type::directory},
    // The same device as /dev/null; making one needs the right to, which a test run may lack.
    {"Device", [](const std::string& at, const std::string&) {
         return ::mknod(at.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
     }, fs::file_type::character},
};

using PlantedCase = std::tuple<Plant, SaveFile>;

class PlantedSave : public testing::TestWithParam<PlantedCase> {};

// A save's name is never read through a link (one once fed the game a file from anywhere, which the next save then
// dropped), nor waited on as a FIFO, nor taken from a device or a folder: one warning naming the file, what stood
// there is kept aside untouched as a bad file is, and the game saves afresh.
TEST_P(PlantedSave, IsKeptAsideAndTheGamePlaysOn) {
    const auto& [plant, save] = GetParam();
    const std::string dir = FreshTestDir();
    const std::string outside = FreshTestDir("outside") + "/" + save.file;
    WriteFile(outside, save.holding987654);
    const std::string path = dir + "/" + save.file;
    if (!plant.plant(path, outside)) {
        GTEST_SKIP() << "cannot make a " << plant.name << " here";
    }
    LogCapture log;
    {
        Saves saves;
        saves.Open(dir);
        ASSERT_EQ(log.Count(LogLevel::Warning), 1) << (log.lines.empty() ? "" : log.lines[0].message);
        EXPECT_TRUE(log.Contains(path));
        EXPECT_TRUE(log.Contains(path + ".corrupt")) << log.lines[0].message;
        EXPECT_EQ(save.read(saves), 0) << "nothing read from what stood there";
        EXPECT_EQ(fs::symlink_status(path + ".corrupt").type(), plant.kept) << "kept aside, not removed";

        ASSERT_TRUE(save.write(saves, 55));
        EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::regular) << "saved afresh";
        EXPECT_EQ(ReadFile(outside), save.holding987654) << "the player's file, wherever it is, untouched";
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    }
    Saves again;
    again.Open(dir);
    EXPECT_EQ(save.read(again), 55);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "nothing more to say";
}

INSTANTIATE_TEST_SUITE_P(, PlantedSave, testing::Combine(testing::ValuesIn(kPlants), testing::ValuesIn(kSaveFiles)),
                         [](const testing::TestParamInfo<PlantedCase>& p) {
                             return std::string(std::get<1>(p.param).name) + std::get<0>(p.param).name;
                         });

} // namespace
} // namespace snow::test
