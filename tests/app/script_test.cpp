/*
 * Checks the reader of run scripts, where a line holds a time in seconds, a command and its words.
 * ParseScript takes the text and a name to use in messages, and gives back a list of commands or
 * one error of the form name:line: message. Times may repeat but not go back, and lines count from
 * 1 with comments and blank lines included. The two error suites share a case type and differ in
 * where the broken line stands.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

using Kind = ScriptCommand::Kind;

// The key's name is kept as written, so the command can be compared with the same word that went
// in.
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
    // The word is split at the dot into a target and a handler. The target may be a plain name, as
    // here, or a path such as Root/RunScreen in the next call.
    EXPECT_EQ(c[4].target, "MenuManager");
    EXPECT_EQ(c[4].handler, "PushMenu");
    EXPECT_TRUE(c[4].hasArg);
    EXPECT_EQ(c[4].arg, "StoreScene");
    EXPECT_EQ(c[5].target, "Root/RunScreen");
    EXPECT_EQ(c[5].handler, "OnLeftPress");
    // `hasArg` tells a call without an argument from one that has it, so the reader of a command
    // need not judge by the text of `arg`.
    EXPECT_FALSE(c[5].hasArg);
    EXPECT_EQ(c[6].kind, Kind::Dump);
    EXPECT_EQ(c[6].target, "GameManager");
    EXPECT_EQ(c[7].kind, Kind::Shot);
    EXPECT_EQ(c[7].target, "title.png");
    EXPECT_EQ(c[8].kind, Kind::Quit);
    EXPECT_EQ(c[8].line, 11);
}

// Nothing to do is a valid script: there is no error, just an empty list. The last line holds
// blanks alone and counts as blank.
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
    // The good line at 0.5 seconds matters to the TimeGoesBack case: 0.25 is an error only because
    // a later time came before it.
    const std::string text = "# header\n0.5 key tap Space\n" + std::string(GetParam().line) + "\n9 quit\n";
    ScriptParseResult r = ParseScript(text, "broken.txt");
    EXPECT_EQ(r.error, std::string("broken.txt:3: ") + GetParam().message);
    // One bad line discards the whole script, including the good command read before it, so a run
    // cannot start on half a script.
    EXPECT_TRUE(r.commands.empty());
}

// A negative time is reported as no time at all, not as going back. A call's argument may be any
// word, but one that is a whole number must fit in 32 bits: -2147483649 is one below the least and
// is refused, not wrapped. In the last case the escape byte is shown as a question mark, so a
// message cannot send control sequences to the terminal.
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

// These lines cannot go through ScriptErrors: there they would follow a line at 0.5 seconds, and a
// line at time 0 would then be an error for going back.
class ScriptFirstLineErrors : public testing::TestWithParam<ScriptErrorCase> {};

// Lines that belong at time 0 (seed, pref) or set the frames' step: a number is read whole, in decimal, or the line
// is an error, never a part of it taken for the whole.
TEST_P(ScriptFirstLineErrors, NameTheLine) {
    ScriptParseResult r = ParseScript(std::string(GetParam().line) + "\n9 quit\n", "first.txt");
    EXPECT_EQ(r.error, std::string("first.txt:1: ") + GetParam().message);
    EXPECT_TRUE(r.commands.empty());
}

// All faults in a pref line give this one message, whether the value is misspelt or out of range.
constexpr const char* kPrefUsage = "expected: 0 pref KEY VALUE, VALUE a 32-bit integer";
constexpr const char* kStepUsage = "expected: T step SECONDS, a frame's time step from 0.0001 to 1";

INSTANTIATE_TEST_SUITE_P(
    , ScriptFirstLineErrors,
    testing::Values(
        ScriptErrorCase{"PrefWithARange", "0 pref Coins 5-7", kPrefUsage},
        ScriptErrorCase{"PrefWithTwoSigns", "0 pref Coins --3", kPrefUsage},
        ScriptErrorCase{"PrefOnlyASign", "0 pref Coins -", kPrefUsage},
        ScriptErrorCase{"PrefInHexadecimal", "0 pref Coins 0x10", kPrefUsage},
        ScriptErrorCase{"PrefThatWouldWrap", "0 pref Coins 2147483648", kPrefUsage},
        ScriptErrorCase{"HexadecimalTime", "0x10 quit", "a line starts with its time in seconds, not '0x10'"},
        ScriptErrorCase{"HexadecimalFloatTime", "0x1p4 quit", "a line starts with its time in seconds, not '0x1p4'"},
        ScriptErrorCase{"TimeWithTwoSigns", "--1 quit", "a line starts with its time in seconds, not '--1'"},
        ScriptErrorCase{"TimeWithTwoPoints", "1.2.3 quit", "a line starts with its time in seconds, not '1.2.3'"},
        ScriptErrorCase{"TimeWithABareExponent", "1e quit", "a line starts with its time in seconds, not '1e'"},
        ScriptErrorCase{"SeedWithASign", "0 seed +5", "expected: 0 seed N, a whole number"},
        ScriptErrorCase{"SeedInHexadecimal", "0 seed 0x10", "expected: 0 seed N, a whole number"},
        ScriptErrorCase{"PointerInHexadecimal", "0 pointer down 0x10 5",
                        "a pointer position is a number of screen units, not '0x10'"},
        ScriptErrorCase{"StepTooSmallToMove", "0 step 1e-45", kStepUsage},
        ScriptErrorCase{"StepBelowTheLeast", "0 step 0.00009", kStepUsage},
        ScriptErrorCase{"StepZero", "0 step 0", kStepUsage},
        ScriptErrorCase{"StepNegative", "0 step -0.016", kStepUsage},
        ScriptErrorCase{"StepNotFinite", "0 step inf", kStepUsage},
        ScriptErrorCase{"StepNotANumber", "0 step nan", kStepUsage},
        ScriptErrorCase{"StepTooLarge", "0 step 1.5", kStepUsage}),
    CaseName{});

// The accepted side of the limits above: the least 32-bit integer, and the steps 0.0001 and 1,
// which both belong to the range. One leading plus or minus is fine, as are an exponent and a
// missing digit before the point.
TEST(Script, NumbersAreReadInDecimalWithOneSignAtMost) {
    ScriptParseResult r = ParseScript("0 pref Coins -2147483648\n0 pref Gems +7\n0 step 0.0001\n1.5e1 step 1\n"
                                      "+16 pointer move -.5 2E2\n",
                                      "numbers.txt");
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.commands.size(), 5u);
    EXPECT_EQ(r.commands[0].prefValue, -2147483648);
    EXPECT_EQ(r.commands[1].prefValue, 7);
    EXPECT_FLOAT_EQ(r.commands[2].step, 0.0001f);
    // 1.5e1 is 15 and +16 is 16, so the times still rise from line to line as the order rule asks.
    EXPECT_DOUBLE_EQ(r.commands[3].time, 15.0);
    EXPECT_DOUBLE_EQ(r.commands[4].time, 16.0);
    EXPECT_FLOAT_EQ(r.commands[4].position.x, -0.5f);
    EXPECT_FLOAT_EQ(r.commands[4].position.y, 200.0f);
}

// Quoted words hold blanks and a hash only outside quotes starts a comment.
TEST(Script, QuotesHoldBlanksAndHashes) {
    // The hash in "#1" is inside quotes and stays in the target, while the one after the closing
    // quote starts a comment. Within quotes a backslash before a quote or another backslash gives
    // that character alone.
    ScriptParseResult r = ParseScript("1 click \"Root/Title Screen/Play #1\" # a comment\n"
                                      "2 dump \"Root/a \\\"quoted\\\" \\\\ name\"\n"
                                      "3 call \"Root/My Panel.Show\" -2147483648\n",
                                      "quoted.txt");
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.commands.size(), 3u);
    EXPECT_EQ(r.commands[0].target, "Root/Title Screen/Play #1");
    EXPECT_EQ(r.commands[1].target, "Root/a \"quoted\" \\ name");
    // The quotes surround target and handler together, and the split at the dot comes out the same
    // as for an unquoted word.
    EXPECT_EQ(r.commands[2].target, "Root/My Panel");
    EXPECT_EQ(r.commands[2].handler, "Show");
    EXPECT_EQ(r.commands[2].arg, "-2147483648");
    // The C++ literal doubles its backslashes, so the script itself holds \n, \r, \0, \t and \x.
    // The first three become single bytes; the last two keep their backslash.
    const ScriptParseResult e = ParseScript("1 dump \"a\\nb\\r\\0c\\t\\x\"\n", "escapes.txt");
    ASSERT_EQ(e.error, "");
    // The length of 10 is needed because the expected text has a NUL in the middle, where a plain
    // C string would end.
    EXPECT_EQ(e.commands.at(0).target, std::string("a\nb\r\0c\\t\\x", 10)) << "other backslashes are themselves";
}

TEST(Script, NulBytesAndOverlongLinesAreErrorsThatEchoLittle) {
    // The explicit 24 counts the NUL and the final newline; without it the string would stop at
    // "Root/A" and the test would check nothing.
    const std::string withNul("1 quit\n2 click Root/A\0B\n", 24);
    EXPECT_EQ(ParseScript(withNul, "nul.txt").error, "nul.txt:2: the line holds a NUL byte");
    EXPECT_EQ(ParseScript("1 click " + std::string(5000, 'x') + "\n", "long.txt").error,
              "long.txt:1: the line holds more than 4096 bytes after its time");
    // 8000 backslashes are written but they read as 4000, which is under the limit of 4096 even
    // though the raw line is well over it.
    const ScriptParseResult escapes = ParseScript("1 click \"" + std::string(8000, '\\') + "\"\n", "escapes.txt");
    ASSERT_EQ(escapes.error, "") << "counted as read, not as written";
    EXPECT_EQ(escapes.commands.at(0).target, std::string(4000, '\\'));
    // The raw line has a limit of its own, 16384 bytes. Blanks add nothing to the words, so it is
    // this limit that catches 20000 of them.
    EXPECT_EQ(ParseScript("1 click " + std::string(20000, ' ') + "\n", "blank.txt").error,
              "blank.txt:1: the line is longer than 16384 bytes");
    // The word is 3004 bytes long, short enough to pass the line limits, so it gets as far as the
    // unknown command message, which has to shorten it.
    const ScriptParseResult r = ParseScript("1 jump" + std::string(3000, 'y') + "\n", "echo.txt");
    EXPECT_LT(r.error.size(), 300u) << "a huge word is cut in the message";
    EXPECT_TRUE(r.commands.empty());
}

// A file that cannot be read has no line to point at, so the message is the path and the reason,
// without a line number.
TEST(Script, AMissingFileIsNamed) {
    ScriptParseResult r = LoadScript("no/such/dir/script.txt");
    EXPECT_EQ(r.error, "no/such/dir/script.txt: cannot be read");
    EXPECT_TRUE(r.commands.empty());
}

} // namespace
} // namespace snow::test
