#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

using Kind = ScriptCommand::Kind;

TEST(Script, PressesEveryKeyAPlayerHas) {
    for (const char* key : {"Escape", "Space", "Left", "Right", "A", "D", "P", "Enter", "F11", "Pause"}) {
        ScriptParseResult r = ParseScript(std::string("1 key tap ") + key, "keys.txt");
        EXPECT_EQ(r.error, "") << key;
        ASSERT_EQ(r.commands.size(), 1u) << key;
        EXPECT_EQ(r.commands[0].key, key);
    }
}

TEST(Script, ParsesEveryCommandWithCommentsAndBlankLines) {
    const std::string text = "# a run\n"
                             "\n"
                             "0.5 key down Escape   # press\n"
                             "0.5 key up Escape\n"
                             "1 key tap Space\n"
                             "1.25 click Root/TitleScreen/PlayButton\n"
                             "2 call MenuManager.PushMenu StoreScene\n"
                             "2 call Root/RunScreen.OnLeftPress\n"
                             "3 dump GameManager\n"
                             "3 shot title.png\n"
                             "4 quit\n";
    ScriptParseResult r = ParseScript(text, "run.txt");
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.commands.size(), 9u);
    const auto& c = r.commands;
    EXPECT_EQ(c[0].kind, Kind::KeyDown);
    EXPECT_EQ(c[0].key, "Escape");
    EXPECT_EQ(c[0].time, 0.5);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].kind, Kind::KeyUp);
    EXPECT_EQ(c[2].kind, Kind::KeyTap);
    EXPECT_EQ(c[2].key, "Space");
    EXPECT_EQ(c[3].kind, Kind::Click);
    EXPECT_EQ(c[3].target, "Root/TitleScreen/PlayButton");
    EXPECT_EQ(c[4].kind, Kind::Call);
    EXPECT_EQ(c[4].target, "MenuManager");
    EXPECT_EQ(c[4].handler, "PushMenu");
    EXPECT_TRUE(c[4].hasArg);
    EXPECT_EQ(c[4].arg, "StoreScene");
    EXPECT_EQ(c[5].target, "Root/RunScreen");
    EXPECT_EQ(c[5].handler, "OnLeftPress");
    EXPECT_FALSE(c[5].hasArg);
    EXPECT_EQ(c[6].kind, Kind::Dump);
    EXPECT_EQ(c[6].target, "GameManager");
    EXPECT_EQ(c[7].kind, Kind::Shot);
    EXPECT_EQ(c[7].target, "title.png");
    EXPECT_EQ(c[8].kind, Kind::Quit);
    EXPECT_EQ(c[8].line, 11);
}

TEST(Script, AnEmptyScriptHasNoCommands) {
    ScriptParseResult r = ParseScript("# nothing\n\n   \n", "empty.txt");
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.commands.empty());
}

struct ScriptErrorCase : NamedCase {
    const char* line;
    const char* message;
};

class ScriptErrors : public testing::TestWithParam<ScriptErrorCase> {};

// The broken line comes third, after a comment and a good line, so the line number is checked too.
TEST_P(ScriptErrors, NameFileLine) {
    const std::string text = "# header\n0.5 key tap Space\n" + std::string(GetParam().line) + "\n9 quit\n";
    ScriptParseResult r = ParseScript(text, "broken.txt");
    EXPECT_EQ(r.error, std::string("broken.txt:3: ") + GetParam().message);
    EXPECT_TRUE(r.commands.empty());
}

INSTANTIATE_TEST_SUITE_P(
    , ScriptErrors,
    testing::Values(
        ScriptErrorCase{"TimeNotANumber", "soon quit", "a line starts with its time in seconds, not 'soon'"},
        ScriptErrorCase{"TimeWithUnit", "2s quit", "a line starts with its time in seconds, not '2s'"},
        ScriptErrorCase{"NegativeTime", "-1 quit", "a line starts with its time in seconds, not '-1'"},
        ScriptErrorCase{"TimeNotANumberAtAll", "nan quit", "a line starts with its time in seconds, not 'nan'"},
        ScriptErrorCase{"EndlessTime", "inf quit", "a line starts with its time in seconds, not 'inf'"},
        ScriptErrorCase{"TimeGoesBack", "0.25 quit", "time 0.25 is earlier than the line before"},
        ScriptErrorCase{"OnlyATime", "2", "a command must follow the time"},
        ScriptErrorCase{"KeyWithoutKey", "1 key down", "expected: T key down|up|tap KEY"},
        ScriptErrorCase{"KeyWithTooMuch", "1 key down Left Right", "expected: T key down|up|tap KEY"},
        ScriptErrorCase{"KeyAction", "1 key press Left", "key takes down, up or tap, not 'press'"},
        ScriptErrorCase{"UnknownKey", "1 key tap Tab",
                        "unknown key 'Tab' (Escape, Space, Left, Right, A, D, P, Enter, F11 or Pause)"},
        ScriptErrorCase{"KeyNamesAreCaseSensitive", "1 key tap p",
                        "unknown key 'p' (Escape, Space, Left, Right, A, D, P, Enter, F11 or Pause)"},
        ScriptErrorCase{"ClickWithoutPath", "1 click", "expected: T click PATH"},
        ScriptErrorCase{"CallWithoutHandler", "1 call MenuManager", "expected TARGET.Handler, not 'MenuManager'"},
        ScriptErrorCase{"CallWithoutTarget", "1 call .PopMenu", "expected TARGET.Handler, not '.PopMenu'"},
        ScriptErrorCase{"CallEndingInADot", "1 call MenuManager.", "expected TARGET.Handler, not 'MenuManager.'"},
        ScriptErrorCase{"CallWithTwoArguments", "1 call MenuManager.PushMenu 1 2",
                        "expected: T call TARGET.Handler [ARG]"},
        ScriptErrorCase{"DumpWithoutTarget", "1 dump", "expected: T dump TARGET"},
        ScriptErrorCase{"ShotWithoutFile", "1 shot", "expected: T shot FILE"},
        ScriptErrorCase{"QuitWithMore", "1 quit now", "quit takes nothing after it"},
        ScriptErrorCase{"UnknownCommand", "1 jump",
                        "unknown command 'jump' (key, click, call, dump, shot, quit, pointer, step, seed or pref)"},
        ScriptErrorCase{"TimeBeyondAnyRun", "99999999999 quit", "time 99999999999 is beyond 1000000 seconds"},
        ScriptErrorCase{"ArgumentThatWouldWrap", "1 call MenuManager.PushMenu 99999999999",
                        "the argument 99999999999 does not fit in a 32-bit integer"},
        ScriptErrorCase{"NegativeArgumentThatWouldWrap", "1 call MenuManager.PushMenu -2147483649",
                        "the argument -2147483649 does not fit in a 32-bit integer"},
        ScriptErrorCase{"UnclosedQuote", "1 click \"Root/Title Screen", "a quoted word is not closed"},
        ScriptErrorCase{"ControlBytesAreNotEchoed", "1 key tap \x1b[2J",
                        "unknown key '?[2J' (Escape, Space, Left, "
                        "Right, A, D, P, Enter, F11 or Pause)"}),
    CaseName{});

// Quoted words hold blanks and a hash only outside quotes starts a comment.
TEST(Script, QuotesHoldBlanksAndHashes) {
    ScriptParseResult r = ParseScript("1 click \"Root/Title Screen/Play #1\" # a comment\n"
                                      "2 dump \"Root/a \\\"quoted\\\" \\\\ name\"\n"
                                      "3 call \"Root/My Panel.Show\" -2147483648\n",
                                      "quoted.txt");
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.commands.size(), 3u);
    EXPECT_EQ(r.commands[0].target, "Root/Title Screen/Play #1");
    EXPECT_EQ(r.commands[1].target, "Root/a \"quoted\" \\ name");
    EXPECT_EQ(r.commands[2].target, "Root/My Panel");
    EXPECT_EQ(r.commands[2].handler, "Show");
    EXPECT_EQ(r.commands[2].arg, "-2147483648");
}

TEST(Script, NulBytesAndOverlongLinesAreErrorsThatEchoLittle) {
    const std::string withNul("1 quit\n2 click Root/A\0B\n", 24);
    EXPECT_EQ(ParseScript(withNul, "nul.txt").error, "nul.txt:2: the line holds a NUL byte");
    EXPECT_EQ(ParseScript("1 click " + std::string(5000, 'x') + "\n", "long.txt").error,
              "long.txt:1: the line is longer than 4096 bytes");
    const ScriptParseResult r = ParseScript("1 jump" + std::string(3000, 'y') + "\n", "echo.txt");
    EXPECT_LT(r.error.size(), 300u) << "a huge word is cut in the message";
    EXPECT_TRUE(r.commands.empty());
}

TEST(Script, AMissingFileIsNamed) {
    ScriptParseResult r = LoadScript("no/such/dir/script.txt");
    EXPECT_EQ(r.error, "no/such/dir/script.txt: cannot be read");
    EXPECT_TRUE(r.commands.empty());
}

} // namespace
} // namespace snow::test
