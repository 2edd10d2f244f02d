#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_session.h"
#include "input_recorder.h"
#include "options.h"
#include "run_inputs.h"
#include "script.h"
#include "support/test_dir.h"
#include "trace_sinks.h"

namespace snow::test {
namespace {

void Tap(InputState& input, PointerEvent::Type type, Vec2 at) {
    input.PushPointer({type, at});
}

/// A session as a window plays it: frames of uneven length, keys held down for a while, a press that slides
/// before it lets go, a key tapped within one frame, and a script's call and dump on the side.
void PlayAsAWindowWould(GameSession& s, std::mt19937& jitter) {
    std::uniform_real_distribution<float> frame(0.011f, 0.024f);
    InputState& input = s.GetEngine().GetInput();
    auto until = [&](double t) {
        while (s.Now() < t) {
            s.Frame(frame(jitter));
        }
    };
    s.SetScript(ParseScript("12 call MenuManager.PushMenu MainMenuScene\n13 dump GameManager\n", "side.txt").commands);
    until(0.5);
    ASSERT_TRUE(s.Click("Root/TitleScreen/PlayButton"));
    until(12.5);
    input.PressKey(Key::Left);
    until(12.9);
    input.ReleaseKey(Key::Left);
    until(13.4);
    Tap(input, PointerEvent::Type::Down, {285.0f, -565.0f});
    s.Frame(frame(jitter));
    Tap(input, PointerEvent::Type::Move, {281.5f, -561.25f});
    s.Frame(frame(jitter));
    Tap(input, PointerEvent::Type::Up, {280.0f, -560.0f});
    until(14.0);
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
        SessionConfig config = SessionConfigFor(options, RunInputs{}, 41);
        config.trace = &played;
        std::filesystem::create_directories(config.dataDir);
        WriteFile(config.dataDir + "/prefs.json",
                  R"({"Coins": 120, "highscore": 40})"); // a player who has played before
        GameSession session(config);
        InputRecorder recorder(record);
        recorder.Begin(config.seed, session.GetEngine().GetPrefs().All());
        session.SetRecorder(&recorder);
        ASSERT_TRUE(session.Load()) << session.LoadError();
        std::mt19937 jitter(7);
        PlayAsAWindowWould(session, jitter);
        recorder.End(session.Now());
        session.WriteEnd();
    }
    const std::string text = record.str();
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
        options.dataDir = FreshTestDir() + "/replayed";
        RunInputs inputs;
        inputs.commands = script.commands;
        SessionConfig config = SessionConfigFor(options, inputs, 1);
        EXPECT_EQ(config.seed, 41u) << "the record's seed";
        config.trace = &replayed;
        GameSession session(config);
        ASSERT_TRUE(session.Load()) << session.LoadError();
        session.SetScript(script.commands);
        session.RunSeconds(3600.0);
        EXPECT_TRUE(session.Finished()) << "the record ends where the session did";
        session.WriteEnd();
    }
    ASSERT_GT(played.lines.size(), 40u);
    for (size_t i = 0; i < played.lines.size() && i < replayed.lines.size(); ++i) {
        ASSERT_EQ(replayed.lines[i], played.lines[i]) << "line " << i + 1;
    }
    EXPECT_EQ(replayed.lines.size(), played.lines.size());
}

} // namespace
} // namespace snow::test
