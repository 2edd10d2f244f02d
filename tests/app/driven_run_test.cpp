/*
 * Checks which kinds of run may change the player's default data folder, by listing that folder
 * before and after a run and comparing the two texts. One parameterised test builds the session in
 * process from options and run inputs, with XDG_DATA_HOME pointed at a test folder. The other
 * starts the built game through a shell and exists only where SNOWLANE_GAME_BINARY is defined.
 * Both plant a preferences file first, so that a run which rewrites it shows up in the listing.
 */
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/wait.h>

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
        // Copied into a string before the setenv below, since the pointer from getenv may not
        // survive a change of the variable.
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
    // A copy's destructor would put the old value back while the original still relies on the new
    // one.
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

private:
    // Holds no value when the variable was not set at all, so that the destructor unsets it again
    // instead of leaving an empty one behind.
    std::optional<std::string> m_old;
};

// A player's saves, and a recording of someone else's session that starts from other values and earns coins.
constexpr const char* kSaves = "{\n  \"Coins\": 987654,\n  \"highscore\": 4321\n}\n";
// Seeds Coins with 10 where kSaves has 987654, so the number a session reads tells which of the
// two it started from. The quit at 40 seconds falls within the 45 the test runs.
constexpr const char* kRecording = "0 seed 3\n0 pref Coins 10\n0 pref highscore 0\n"
                                   "0.5 click Root/TitleScreen/PlayButton\n40 quit\n";

/// Every file under `root`, with its content, as a listing that two moments can be compared by.
std::string Listing(const std::string& root) {
    std::string out;
    // With an error code a missing or unreadable folder does not throw: the loop ends and the
    // listing holds what was gathered until then.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        out += it->path().lexically_relative(root).string();
        // Folders get a line too, ending in a slash, so a new empty folder also makes two listings
        // differ.
        out += it->is_regular_file() ? " = " + ReadFile(it->path().string()) + "\n" : "/\n";
    }
    return out;
}

struct DrivenCase {
    const char* name;
    bool script;
    bool autoplay;
    bool headless;
    bool ownDataDir;  ///< --data-dir names a folder of the test's own
    bool playersGame; ///< the player's own game, which uses the default folder
};

class DrivenRunData : public ::testing::TestWithParam<DrivenCase> {};

TEST_P(DrivenRunData, LeavesThePlayersSavesAlone) {
    const DrivenCase& c = GetParam();
    const std::string root = FreshTestDir();
    // Has to come before the first call of DefaultDataDir, which must resolve inside the test's
    // folder.
    DataHome home(root + "/xdg");
    const std::string saves = DefaultDataDir() + "/prefs.json";
    std::filesystem::create_directories(DefaultDataDir());
    WriteFile(saves, kSaves);
    const std::string before = Listing(root + "/xdg");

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
    // A folder named in the options wins, then comes the default one for the player's own game;
    // the other runs get neither.
    EXPECT_EQ(config.dataDir, c.ownDataDir ? options.dataDir : c.playersGame ? DefaultDataDir() : "");
    {
        // The session is destroyed at the end of this block, so the listing below also sees what
        // closing it writes or removes.
        GameSession session(config);
        ASSERT_TRUE(session.Load()) << session.LoadError();
        // Read before a frame has run, so the number shows where the store was filled from. A
        // script decides it even when the run has a named folder.
        if (c.script) {
            EXPECT_EQ(session.GetEngine().GetPrefs().GetInt("Coins"), 10) << "seeded from the recording";
        } else if (c.playersGame) {
            EXPECT_EQ(session.GetEngine().GetPrefs().GetInt("Coins"), 987654) << "the player's own saves";
        } else {
            EXPECT_EQ(session.GetEngine().GetPrefs().GetInt("Coins"), 0) << "a fresh store";
        }
        session.SetScript(inputs.commands);
        session.RunSeconds(45.0);
        // A run that never saved would leave the player's folder unchanged for the wrong reason;
        // the count rules that out.
        if (!c.playersGame) {
            EXPECT_GT(session.GetEngine().GetPrefs().SaveCount(), 0) << "the run saved, somewhere";
        }
    }
    if (c.playersGame) {
        EXPECT_NE(Listing(root + "/xdg"), before) << "the player's own game keeps its files there, as always";
    } else {
        EXPECT_EQ(Listing(root + "/xdg"), before) << "nothing appears there, not even a lock";
    }
    if (c.ownDataDir) {
        EXPECT_TRUE(std::filesystem::exists(options.dataDir + "/prefs.json")) << "a named folder is used";
    }
}

// A script, the bot or the headless flag is each enough by itself to keep a run away from the
// player's folder: WindowScript, WindowBot and HeadlessOnItsOwn set just one of them.
INSTANTIATE_TEST_SUITE_P(
    , DrivenRunData,
    ::testing::Values(DrivenCase{"HeadlessScript", true, false, true, false, false},
                      DrivenCase{"WindowScript", true, false, false, false, false},
                      DrivenCase{"HeadlessBot", false, true, true, false, false},
                      DrivenCase{"WindowBot", false, true, false, false, false},
                      DrivenCase{"HeadlessOnItsOwn", false, false, true, false, false},
                      DrivenCase{"ScriptIntoANamedFolder", true, false, true, true, false},
                      DrivenCase{"BotIntoANamedFolder", false, true, false, true, false},
                      DrivenCase{"WindowIsThePlayersGame", false, false, false, false, true}),
    CaseName{});

#ifdef SNOWLANE_GAME_BINARY
// `args` may hold the word SCRIPT, which the test swaps for real paths, since its folder is known
// only once it runs.
struct CommandCase {
    const char* name;
    const char* args;
    bool window;      ///< run with the offscreen video driver
    bool playersGame; ///< the one kind of run that writes there
};

class DrivenRunFiles : public ::testing::TestWithParam<CommandCase> {};

// The whole game, as started: a tool's run (the bot in a window, a headless run on its own, pictures drawn and a
// screenshot taken) leaves no file in the player's data folder; only the player's game in a window does.
TEST_P(DrivenRunFiles, KeepOutOfThePlayersFolder) {
    const CommandCase& c = GetParam();
    const std::string root = FreshTestDir();
    std::filesystem::create_directories(root + "/xdg/snowlane");
    WriteFile(root + "/xdg/snowlane/prefs.json", kSaves);
    WriteFile(root + "/space.txt", "0.5 key tap Space\n1 quit\n");
    const std::string before = Listing(root + "/xdg");
    // Data, cache and home folders all point into the test's folder, so that the game looks there
    // and not in those of whoever runs the tests.
    const std::string env = std::string("env -u DISPLAY -u WAYLAND_DISPLAY") +
                            (c.window ? " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy" : "") +
                            " XDG_DATA_HOME='" + root + "/xdg' XDG_CACHE_HOME='" + root + "/cache' HOME='" + root +
                            "/home' ";
    std::string args = c.args;
    if (const size_t at = args.find("SCRIPT"); at != std::string::npos) {
        // Replaces the 6 letters of SCRIPT, so "--script SCRIPT" becomes the quoted script path
        // followed by a --trace option.
        args.replace(at, 6, "'" + root + "/space.txt' --trace '" + root + "/t.jsonl'");
    }
    // A game that hangs is ended after 120 seconds, and timeout then returns a status other than
    // 0, which fails the assertion below.
    const std::string command = env + "timeout 120 '" + SNOWLANE_GAME_BINARY + "' " + args + " >'" + root +
                                "/out.txt' 2>'" + root + "/err.txt'";
    const int status = std::system(command.c_str());
    // The exit status means something only if the process exited by itself, hence the order of the
    // two checks.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << ReadFile(root + "/err.txt");
    if (c.playersGame) {
        EXPECT_NE(Listing(root + "/xdg"), before);
    } else {
        EXPECT_EQ(Listing(root + "/xdg"), before);
    }
    // True only for the rows that had SCRIPT in them; the others write no trace to look into.
    if (args.find("space.txt") != std::string::npos) {
        EXPECT_NE(ReadFile(root + "/t.jsonl").find("\"ev\":\"screenshot\""), std::string::npos)
            << "the screenshot is traced, not written";
    }
}

// WindowBot and WindowIsThePlayersGame differ only in --autoplay, and that alone decides whether
// the folder may change.
INSTANTIATE_TEST_SUITE_P(
    , DrivenRunFiles,
    ::testing::Values(CommandCase{"WindowBot", "--autoplay --frames 90 --renderer software", true, false},
                      CommandCase{"HeadlessSeconds", "--headless --seconds 30", false, false},
                      CommandCase{"HeadlessBot", "--headless --autoplay --seconds 30", false, false},
                      CommandCase{"HeadlessShot", "--headless --render --script SCRIPT", false, false},
                      CommandCase{"WindowShot", "--renderer software --script SCRIPT", true, false},
                      CommandCase{"WindowIsThePlayersGame", "--frames 90 --renderer software", true, true}),
    CaseName{});
#endif

} // namespace
} // namespace snow::test
