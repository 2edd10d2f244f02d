#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "game_session.h"
#include "options.h"
#include "run_inputs.h"
#include "script.h"
#include "support/case_name.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

/// Points the default data folder at a folder of the test's own for the test's lifetime.
class DataHome {
public:
    explicit DataHome(const std::string& dir) {
        if (const char* old = std::getenv("XDG_DATA_HOME")) {
            m_old = old;
        }
        ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    }
    ~DataHome() {
        if (m_old) {
            ::setenv("XDG_DATA_HOME", m_old->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
    }
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

private:
    std::optional<std::string> m_old;
};

// A player's saves, and a recording of someone else's session that starts from other values and earns coins.
constexpr const char* kSaves = "{\n  \"Coins\": 987654,\n  \"highscore\": 4321\n}\n";
constexpr const char* kRecording = "0 seed 3\n0 pref Coins 10\n0 pref highscore 0\n"
                                   "0.5 click Root/TitleScreen/PlayButton\n40 quit\n";

struct DrivenCase {
    const char* name;
    bool script;
    bool autoplay;
    bool headless;
    bool ownDataDir;   ///< --data-dir names a folder of the test's own
    bool touchesSaves; ///< whether the run may write the default folder's prefs.json
};

class DrivenRunData : public ::testing::TestWithParam<DrivenCase> {};

TEST_P(DrivenRunData, LeavesThePlayersSavesAlone) {
    const DrivenCase& c = GetParam();
    const std::string root = FreshTestDir();
    DataHome home(root);
    const std::string saves = DefaultDataDir() + "/prefs.json";
    std::filesystem::create_directories(DefaultDataDir());
    WriteFile(saves, kSaves);

    Options options;
    options.headless = c.headless;
    options.autoplay = c.autoplay;
    RunInputs inputs;
    if (c.script) {
        options.script = root + "/odd.txt";
        const ScriptParseResult parsed = ParseScript(kRecording, options.script);
        ASSERT_EQ(parsed.error, "");
        inputs.commands = parsed.commands;
    }
    if (c.ownDataDir) {
        options.dataDir = root + "/own";
    }
    SessionConfig config = SessionConfigFor(options, inputs, 1);
    EXPECT_EQ(config.dataDir.empty(), !c.ownDataDir && !c.touchesSaves);
    {
        GameSession session(config);
        ASSERT_TRUE(session.Load()) << session.LoadError();
        if (c.script) {
            EXPECT_EQ(session.GetEngine().GetPrefs().GetInt("Coins"), 10) << "seeded from the recording";
        } else if (!c.touchesSaves) {
            EXPECT_EQ(session.GetEngine().GetPrefs().GetInt("Coins"), 0) << "a fresh store";
        }
        session.SetScript(inputs.commands);
        session.RunSeconds(45.0);
        EXPECT_GT(session.GetEngine().GetPrefs().SaveCount(), 0) << "the run saved, somewhere";
    }
    if (c.touchesSaves) {
        EXPECT_NE(ReadFile(saves), kSaves) << "the player's own game saves as always";
    } else {
        EXPECT_EQ(ReadFile(saves), kSaves);
        EXPECT_FALSE(std::filesystem::exists(DefaultDataDir() + "/leaderboard.json"));
        EXPECT_FALSE(std::filesystem::exists(DefaultDataDir() + "/prefs.lock")) << "not even locked";
    }
    if (c.ownDataDir) {
        EXPECT_TRUE(std::filesystem::exists(options.dataDir + "/prefs.json")) << "a named folder is used";
    }
}

INSTANTIATE_TEST_SUITE_P(
    , DrivenRunData,
                         ::testing::Values(DrivenCase{"HeadlessScript", true, false, true, false, false},
                                           DrivenCase{"WindowScript", true, false, false, false, false},
                                           DrivenCase{"HeadlessBot", false, true, true, false, false},
                                           DrivenCase{"ScriptIntoANamedFolder", true, false, true, true, false},
                                           DrivenCase{"WindowBotIsThePlayersGame", false, true, false, false, true}),
                         CaseName{});

} // namespace
} // namespace snow::test
