/*
 * Checks that what a recorder writes is a script that reads back and plays the same session again.
 * The main test plays uneven frames with a recorder attached, parses the text and demands the same
 * trace line by line. Others pass awkward names and very long lines through recorder and parser,
 * let the output stream fail, or give one file to two command-line options. In the replay test
 * Begin comes before Load, to note the preferences as they stood before play, and End comes after
 * the last frame and reports whether the writing succeeded.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_session.h"
#include "input_recorder.h"
#include "options.h"
#include "platform/diagnostics/log.h"
#include "run_inputs.h"
#include "script.h"
#include "support/case_name.h"
#include "support/test_dir.h"
#include "trace_sinks.h"

namespace snow::test {
namespace {

// Pushes one pointer event only; a full press takes a Down and a later Up.
void Tap(InputState& input, PointerEvent::Type type, Vec2 at) {
    input.PushPointer({type, at});
}

/// A session as a window plays it: frames of uneven length, keys held down for a while, a press that slides
/// before it lets go, a key tapped within one frame, and a script's call and dump on the side.
void PlayAsAWindowWould(GameSession& s, std::mt19937& jitter) {
    std::uniform_real_distribution<float> frame(0.011f, 0.024f);
    InputState& input = s.GetEngine().GetInput();
    // Runs frames until the session's clock reaches `t`, so the input that follows a call lands on
    // the first frame at or after that time.
    auto until = [&](double t) {
        while (s.Now() < t) {
            s.Frame(frame(jitter));
        }
    };
    // The call at 12 seconds opens the run without waiting for the story to end, so the keys from
    // 12.5 on arrive during play.
    s.SetScript(ParseScript("12 call MenuManager.PushMenu MainMenuScene\n13 dump GameManager\n", "side.txt").commands);
    until(0.5);
    // A failed assertion returns from this helper only; the calling test goes on.
    ASSERT_TRUE(s.Click("Root/TitleScreen/PlayButton"));
    until(12.5);
    input.PressKey(Key::Left);
    until(12.9);
    input.ReleaseKey(Key::Left);
    until(13.4);
    Tap(input, PointerEvent::Type::Down, {285.0f, -565.0f});
    s.Frame(frame(jitter));
    // Positions with fractions make sure that the record does not round to whole numbers.
    Tap(input, PointerEvent::Type::Move, {281.5f, -561.25f});
    s.Frame(frame(jitter));
    Tap(input, PointerEvent::Type::Up, {280.0f, -560.0f});
    until(14.0);
    // Pressed and released with no frame between, so the key is up again when the frame looks at
    // it. A record of held keys alone would lose this tap.
    input.PressKey(Key::D);
    input.ReleaseKey(Key::D);
    until(15.0);
    input.PressKey(Key::P);
    until(15.3);
    input.ReleaseKey(Key::P);
    until(16.0);
}

// A windowed style session replays headless to the same trace.
TEST(InputRecord, AWindowedSessionReplays) {
    std::ostringstream record;
    MemoryTraceSink played;
    {
        // Made from the command line as the window makes it, so that both sessions share every other setting.
        Options options;
        options.dataDir = FreshTestDir() + "/played";
        // 41 is an unusual seed on purpose: the replay is offered 1 instead and must still end up
        // with this one.
        SessionConfig config = SessionConfigFor(options, RunInputs{}, 41);
        config.trace = &played;
        std::filesystem::create_directories(config.dataDir);
        WriteFile(config.dataDir + "/prefs.json",
                  R"({"Coins": 120, "highscore": 40})"); // a player who has played before
        GameSession session(config);
        InputRecorder recorder(record);
        // The store is already filled from the file when the session is made, so the 120 coins can
        // be noted here. After Load the game might have changed them.
        recorder.Begin(config.seed, session.GetEngine().GetPrefs().All());
        session.SetRecorder(&recorder);
        ASSERT_TRUE(session.Load()) << session.LoadError();
        std::mt19937 jitter(7);
        PlayAsAWindowWould(session, jitter);
        // Writes the quit at the session's last moment, which is what stops the replay at the same
        // point.
        recorder.End(session.Now());
        session.WriteEnd();
    }
    const std::string text = record.str();
    // Parts that start with a blank leave out the time before them, as it depends on the uneven
    // frames. " step 0.0" fits the frame lengths used, from 0.011 to 0.024 seconds.
    for (const char* part :
         {"0 seed 41\n", "0 pref Coins 120\n", " step 0.0", " pointer down 285 -565\n", " key down Left\n",
          " key up Left\n", " call MenuManager.PushMenu MainMenuScene\n", " dump GameManager\n", " quit\n"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }

    const ScriptParseResult script = ParseScript(text, "record.txt");
    ASSERT_EQ(script.error, "");
    MemoryTraceSink replayed;
    {
        Options options;
        // A fresh folder without preferences, so the 120 coins can reach the replay only through
        // the record.
        options.dataDir = FreshTestDir() + "/replayed";
        RunInputs inputs;
        inputs.commands = script.commands;
        SessionConfig config = SessionConfigFor(options, inputs, 1);
        EXPECT_EQ(config.seed, 41u) << "the record's seed";
        config.trace = &replayed;
        GameSession session(config);
        ASSERT_TRUE(session.Load()) << session.LoadError();
        session.SetScript(script.commands);
        // An hour is only a ceiling; the recorded quit comes after about 16 seconds.
        session.RunSeconds(3600.0);
        EXPECT_TRUE(session.Finished()) << "the record ends where the session did";
        session.WriteEnd();
    }
    ASSERT_GT(played.lines.size(), 40u);
    // Compares the common part before the sizes, so that a failure shows the first line that went
    // another way and not just two counts.
    for (size_t i = 0; i < played.lines.size() && i < replayed.lines.size(); ++i) {
        ASSERT_EQ(replayed.lines[i], played.lines[i]) << "line " << i + 1;
    }
    EXPECT_EQ(replayed.lines.size(), played.lines.size());
}

// The base carries the name of the case, hence the inner braces around it in the table.
struct HostileWord : NamedCase {
    std::string word;
};

class RecordedWords : public testing::TestWithParam<HostileWord> {};

// Whatever bytes a name holds, its recording replays as that name, and as nothing else.
TEST_P(RecordedWords, ReadBackAsTheyWere) {
    const std::string& word = GetParam().word;
    std::ostringstream out;
    InputRecorder recorder(out);
    // Begin writes two lines, the seed and this preference. With the three commands and the quit
    // from End that makes the 6 expected below, and the word's first use is at index 1.
    recorder.Begin(9, {{word, 5}});
    for (const ScriptCommand::Kind kind :
         {ScriptCommand::Kind::Dump, ScriptCommand::Kind::Shot, ScriptCommand::Kind::Call}) {
        ScriptCommand c;
        c.kind = kind;
        c.target = word;
        // Set for all three kinds, though only the call is checked for its handler and argument.
        c.handler = "Handler";
        c.arg = word;
        c.hasArg = true;
        // The time is 121 sixtieths of a second, which has no short decimal form.
        recorder.Command(2.0166666666666666, c);
    }
    recorder.End(3.0);
    const ScriptParseResult back = ParseScript(out.str(), "record.txt");
    ASSERT_EQ(back.error, "");
    ASSERT_EQ(back.commands.size(), 6u) << "no line was added or lost";
    EXPECT_EQ(back.commands[1].kind, ScriptCommand::Kind::Pref);
    EXPECT_EQ(back.commands[1].key, word);
    EXPECT_EQ(back.commands[2].target, word);
    EXPECT_EQ(back.commands[3].target, word);
    EXPECT_EQ(back.commands[4].target, word);
    EXPECT_EQ(back.commands[4].handler, "Handler");
    EXPECT_EQ(back.commands[4].arg, word);
    EXPECT_EQ(back.commands[5].kind, ScriptCommand::Kind::Quit);
}

// Written raw, the line feed case would split in two and its second half would read as a call. The
// Nul case gives its length of 3, because a string made from the bare literal would stop after the
// "a".
INSTANTIATE_TEST_SUITE_P(
    Names, RecordedWords,
    testing::Values(HostileWord{{"CarriageReturn"}, "Root/A\rB"}, HostileWord{{"TrailingCarriageReturn"}, "Coins\r"},
                    HostileWord{{"LineFeedInjectingACall"}, "x 1\n0 call MenuManager.PushMenu StoreScene"},
                    HostileWord{{"Nul"}, std::string("a\0b", 3)}, HostileWord{{"Tab"}, "a\tb"},
                    HostileWord{{"Blanks"}, "Root/A Panel/Play"}, HostileWord{{"Quotes"}, "\"quoted\""},
                    HostileWord{{"Backslashes"}, "a\\nb\\"}, HostileWord{{"Hash"}, "#1"},
                    HostileWord{{"ControlAndHighBytes"}, "\x01\x1b[2J\x7f\xff\xfe"},
                    HostileWord{{"LongWord"}, std::string(2000, 'w')},
                    HostileWord{{"LongWordOfEscapes"}, std::string(2000, '\n')}),
    CaseName{});

// A preference file may hold an empty key; its recording once did not read back.
TEST(InputRecord, AnEmptyPreferenceKeyReadsBack) {
    std::ostringstream out;
    InputRecorder recorder(out);
    recorder.Begin(1, {{"", 5}, {"Coins", 7}});
    const ScriptParseResult back = ParseScript(out.str(), "record.txt");
    ASSERT_EQ(back.error, "");
    // One seed and two preferences, so the line with the empty key was neither dropped nor joined
    // to the next.
    ASSERT_EQ(back.commands.size(), 3u);
    EXPECT_EQ(back.commands[1].key, "");
    EXPECT_EQ(back.commands[1].prefValue, 5);
}

// A script line as long as a script line may be records as a longer line (its time in full, its word quoted),
// which must still read back.
TEST(InputRecord, TheLongestScriptLineRecordsAsALineThatReadsBack) {
    // The time, the word dump, the blanks and the two quotes take 10 characters, which leaves 4086
    // backslashes and makes the line exactly 4096 long.
    const std::string line = "10 dump \"" + std::string(4096 - 10, '\\') + "\"";
    ASSERT_EQ(line.size(), 4096u);
    const ScriptParseResult script = ParseScript(line + "\n", "long.txt");
    ASSERT_EQ(script.error, "");
    ASSERT_EQ(script.commands.size(), 1u);
    std::ostringstream out;
    InputRecorder recorder(out);
    // Passes a time of many digits in place of the 10 that the line was read with.
    recorder.Command(1234.5678901234567, script.commands[0]);
    const ScriptParseResult back = ParseScript(out.str(), "record.txt");
    ASSERT_EQ(back.error, "");
    ASSERT_EQ(back.commands.size(), 1u);
    EXPECT_EQ(back.commands[0].target, script.commands[0].target);
}

/// A file that takes `room` bytes and then fails every write, as a full disk does.
class FullDisk final : public std::streambuf {
public:
    explicit FullDisk(size_t room) : m_room(room) {}
    std::string written;

protected:
    // No buffer is ever set up, so the stream hands over its output here one character at a time
    // and the limit holds to the byte.
    int_type overflow(int_type c) override {
        // An end-of-file argument means there is no character to store; anything but end-of-file
        // in return reports success.
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        if (written.size() >= m_room) {
            // Returning end-of-file is how a stream buffer reports failure, and the ostream above
            // it then goes bad.
            return traits_type::eof();
        }
        written.push_back(traits_type::to_char_type(c));
        return c;
    }

private:
    size_t m_room;
};

// A write that fails warns at once and the end says the record is incomplete.
TEST(InputRecord, AFailedWriteWarnsAndFailsTheRun) {
    // With 0 the very first byte fails, in Begin; with 200 the opening lines fit and the failure
    // comes later, among the frames.
    for (const size_t room : {size_t{0}, size_t{200}}) {
        FullDisk disk(room);
        std::ostream out(&disk);
        LogCapture log;
        InputRecorder recorder(out, "odd.txt");
        recorder.Begin(5, {{"Coins", 120}});
        InputState input;
        for (int frame = 0; frame < 30; ++frame) {
            // Presses and releases in turn, so that each frame has a key change to record.
            if (frame % 2 == 0) {
                input.PressKey(Key::Left);
            } else {
                input.ReleaseKey(Key::Left);
            }
            recorder.Frame(frame / 60.0, 1.0f / 60.0f, input);
            input.EndFrame();
            if (room == 0 && frame == 0) {
                EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "at the first write that failed, not at the end";
            }
        }
        EXPECT_FALSE(recorder.End(0.5)) << room;
        EXPECT_TRUE(recorder.Failed());
        // Many writes follow the first one that fails, and they must not add a warning each.
        ASSERT_EQ(log.Count(LogLevel::Warning), 1) << "once";
        EXPECT_NE(log.lines[0].message.find("odd.txt"), std::string::npos) << log.lines[0].message;
    }
    // The counterpart on a healthy stream, so that an End which always returned false would not
    // pass.
    std::ostringstream fine;
    InputRecorder recorder(fine);
    recorder.Begin(5, {});
    EXPECT_TRUE(recorder.End(0.5));
}

// The first three are file names inside the test's folder, where an empty one leaves that option
// out; `says` is the pair of options the message must name.
struct SameFileCase : NamedCase {
    const char* script;
    const char* trace;
    const char* record;
    const char* says;
};

class RunInputFiles : public testing::TestWithParam<SameFileCase> {};

// Opening the trace or the record empties the file: one that is also the script was gone before it was read.
TEST_P(RunInputFiles, OneFileForTwoUsesIsRefused) {
    const std::string dir = FreshTestDir();
    WriteFile(dir + "/s.txt", "1 quit\n");
    // A second name for the same file, which a comparison of the path texts would miss.
    std::filesystem::create_symlink(dir + "/s.txt", dir + "/alias.txt");
    auto in = [&](const char* name) { return *name ? dir + "/" + name : std::string(); };
    Options options;
    options.script = in(GetParam().script);
    options.trace = in(GetParam().trace);
    options.record = in(GetParam().record);
    RunInputs inputs;
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenRunInputs(options, inputs), 2);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(std::string(GetParam().says) + " name the same file"), std::string::npos) << said;
    // Exactly one line break, so the refusal is a single line.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // The script still has its content, so neither of the other two uses emptied it.
    EXPECT_EQ(ReadFile(dir + "/s.txt"), "1 quit\n");
    EXPECT_FALSE(inputs.trace) << "nothing was opened";
}

// "./s.txt" differs from the script only as text, and "new.jsonl" does not exist yet, so the check
// has to work for a file still to be created as well.
INSTANTIATE_TEST_SUITE_P(
    , RunInputFiles,
    testing::Values(SameFileCase{{"TraceIsTheScript"}, "s.txt", "s.txt", "", "--script and --trace"},
                    SameFileCase{{"RecordIsTheScript"}, "s.txt", "", "s.txt", "--script and --record"},
                    SameFileCase{{"TraceIsALinkToTheScript"}, "s.txt", "alias.txt", "", "--script and --trace"},
                    SameFileCase{{"TraceBySomeOtherPath"}, "s.txt", "./s.txt", "", "--script and --trace"},
                    SameFileCase{{"TraceIsTheRecord"}, "", "new.jsonl", "new.jsonl", "--trace and --record"}),
    CaseName{});

} // namespace
} // namespace snow::test
