#include <algorithm>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

#ifdef SNOWLANE_GAME_BINARY

namespace fs = std::filesystem;

struct GameRun {
    int code = -1;
    std::string err;
};

/// The game itself, headless, in `dir` (its data folder inside it), under a shell line `before` (a limit);
/// `timeout` turns a start that blocks into exit code 124 instead of a test that never ends.
GameRun RunGame(const std::string& dir, const std::string& args, const std::string& before = "") {
    const std::string command = before + "exec timeout 120 '" + SNOWLANE_GAME_BINARY + "' --headless --data-dir '" +
                                dir + "/data' " + args + " >'" + dir + "/out.txt' 2>'" + dir + "/err.txt'";
    const int status = std::system(command.c_str());
    GameRun run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(dir + "/err.txt");
    return run;
}

/// A script whose record and trace are some kilobytes: many dumps, each recorded and traced.
std::string ManyDumps(const std::string& dir) {
    std::string script;
    for (int i = 0; i < 300; ++i) {
        script += "0.5 dump GameManager\n";
    }
    WriteFile(dir + "/s.txt", script + "1 quit\n");
    return "--script '" + dir + "/s.txt'";
}

struct UnwritableCase : NamedCase {
    const char* option;
    const char* says;
};

class UnwritableOutput : public testing::TestWithParam<UnwritableCase> {};

// A file that stops taking writes part way (here it reaches the size limit the game runs under, as a disk fills)
// once gave a trace cut short with exit code 0 and no word: one warning naming the file, and exit code 3.
TEST_P(UnwritableOutput, WarnsNamingTheFileAndEndsWithCodeThree) {
    const std::string dir = FreshTestDir();
    const std::string file = dir + "/out.file";
    // A few kilobytes (blocks of 512 or 1,024 bytes, as the shell counts them): the output and the messages fit.
    const GameRun run = RunGame(dir, ManyDumps(dir) + " " + GetParam().option + " '" + file + "'", "ulimit -f 4; ");
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_NE(run.err.find(std::string(GetParam().says) + file + " (File too large)"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one warning: " << run.err;
    EXPECT_GT(fs::file_size(file), 0u) << "written up to where it stopped";
}

INSTANTIATE_TEST_SUITE_P(, UnwritableOutput,
                         testing::Values(UnwritableCase{{"Trace"}, "--trace", "cannot write the trace "},
                                         UnwritableCase{{"Record"}, "--record", "cannot write the recording "}),
                         CaseName{});

struct RefusedCase : NamedCase {
    const char* option;
    /// Puts something at `at` (`outside` holds a file of the player's) and says what the refusal calls it.
    std::string (*plant)(const std::string& at, const std::string& outside);
};

std::string AFifo(const std::string& at, const std::string&) {
    return ::mkfifo(at.c_str(), 0600) == 0 ? "is a FIFO" : "";
}
std::string ALink(const std::string& at, const std::string& outside) {
    fs::create_symlink(outside, at);
    return "is a symbolic link";
}
std::string AFolder(const std::string& at, const std::string&) {
    fs::create_directory(at);
    return "is a folder";
}
std::string AMissingFolder(const std::string&, const std::string&) {
    return "(No such file or directory)";
}

class RefusedOutput : public testing::TestWithParam<RefusedCase> {};

// A FIFO at the trace's name once held the start until something read it; a link was written through. Anything
// but a regular file or a new file in an existing folder is an error naming it, before the game starts.
TEST_P(RefusedOutput, IsAnErrorNamingItAtTheStart) {
    const std::string dir = FreshTestDir();
    const std::string outside = dir + "/precious.txt";
    WriteFile(outside, "precious");
    const bool missingFolder = GetParam().plant == &AMissingFolder;
    const std::string at = dir + (missingFolder ? "/none/out.file" : "/out.file");
    const std::string says = GetParam().plant(at, outside);
    ASSERT_NE(says, "") << "cannot make it here";
    const GameRun run = RunGame(dir, std::string(GetParam().option) + " '" + at + "'");
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_NE(run.err.find(at), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(ReadFile(outside), "precious");
    EXPECT_FALSE(fs::exists(dir + "/data/prefs.lock")) << "refused before the data folder was touched";
}

INSTANTIATE_TEST_SUITE_P(, RefusedOutput,
                         testing::Values(RefusedCase{{"TraceAtAFifo"}, "--trace", &AFifo},
                                         RefusedCase{{"TraceAtALink"}, "--trace", &ALink},
                                         RefusedCase{{"TraceAtAFolder"}, "--trace", &AFolder},
                                         RefusedCase{{"TraceInAMissingFolder"}, "--trace", &AMissingFolder},
                                         RefusedCase{{"RecordAtAFifo"}, "--record", &AFifo},
                                         RefusedCase{{"RecordAtALink"}, "--record", &ALink},
                                         RefusedCase{{"RecordAtAFolder"}, "--record", &AFolder}),
                         CaseName{});

// A device is no file to write a trace or a record to, even one that takes every write (or none: /dev/full).
TEST(RunOutputs, ADeviceIsRefusedAtTheStart) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    for (const char* option : {"--trace", "--record"}) {
        const std::string dir = FreshTestDir(option + 2);
        const GameRun run = RunGame(dir, std::string(option) + " /dev/full");
        EXPECT_EQ(run.code, 2) << option << ": " << run.err;
        EXPECT_NE(run.err.find("/dev/full is a device, not a regular file"), std::string::npos) << run.err;
    }
}

#endif

} // namespace
} // namespace snow::test
