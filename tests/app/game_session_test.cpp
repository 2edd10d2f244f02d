/*
 * Runs whole game sessions in process and checks them mostly through their trace, which a
 * MemoryTraceSink collects as lines of text. The tests cover the trace's repeatability and JSON
 * form, the replacement of scenes, the claim on a data folder, calls into components and the
 * summary of a run. The config holds just a pointer to the sink, so a test declares the sink
 * before the session and it outlives it. TraceOf plays one fixed script from title to quit for the
 * tests that need a full run.
 */
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game_session.h"
#include "script.h"
#include "support/test_dir.h"
#include "trace_sinks.h"

namespace snow::test {
namespace {

// Through the title screen and the cinematic into a run, with a few lane taps: the cinematic and the run both
// draw random numbers. The calls and dumps reach managers that every version of the scene has.
constexpr const char* kPlayScript = R"(
0.5 click Root/TitleScreen/PlayButton
1 dump MenuManager
1 call Nobody.Anything
33 key tap Left
33.5 key tap Right
34 key tap Left
38 dump GameManager
40 call MenuManager.PopMenuToState StartScene
41 quit
)";

// Plays kPlayScript with the given seed and returns the trace, end event included. The session
// lives in the inner block, so it is gone before the lines are handed out.
std::vector<std::string> TraceOf(uint64_t seed, const std::string& dataDir = "") {
    MemoryTraceSink sink;
    {
        SessionConfig config;
        config.trace = &sink;
        config.seed = seed;
        config.dataDir = dataDir;
        GameSession session(config);
        EXPECT_TRUE(session.Load()) << session.LoadError();
        ScriptParseResult script = ParseScript(kPlayScript, "play.txt");
        EXPECT_EQ(script.error, "");
        session.SetScript(script.commands);
        // The script quits at 41 seconds, so 60 is only an upper bound; Finished then tells a quit
        // from time running out.
        session.RunSeconds(60.0);
        EXPECT_TRUE(session.Finished()) << "the script quits";
        // Called after the run, because the end event has to be the last line of the trace.
        session.WriteEnd();
    }
    return sink.lines;
}

// The same seed and script give the same trace byte for byte.
TEST(GameSessionTrace, SameSeedAndScriptSameTrace) {
    const std::vector<std::string> first = TraceOf(7);
    const std::vector<std::string> second = TraceOf(7);
    // Two empty or badly cut traces would be equal as well, so a minimum length comes first.
    ASSERT_GT(first.size(), 50u);
    ASSERT_EQ(first.size(), second.size());
    // Goes line by line so that a failure names the first line that differs instead of printing
    // two whole traces.
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i], second[i]) << "line " << i + 1;
    }
    // Without this a session that ignored its seed would pass the comparison above.
    EXPECT_NE(TraceOf(8), first) << "the seed reaches the game's random numbers";
}

// Holds every kind of event as one JSON object a line.
TEST(GameSessionTrace, OneJsonObjectPerEvent) {
    const std::vector<std::string> lines = TraceOf(3, FreshTestDir());
    std::set<std::string> kinds;
    double lastTime = 0.0;
    for (const std::string& line : lines) {
        // With exceptions turned off, a line that does not parse gives a discarded value, which
        // fails the object check and prints the line.
        nlohmann::json ev = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(ev.is_object()) << line;
        ASSERT_TRUE(ev.contains("t") && ev.contains("frame") && ev.contains("ev")) << line;
        // Equal times are fine, as one frame can bring several events, but time may not run
        // backwards.
        EXPECT_GE(ev["t"].get<double>(), lastTime) << line;
        lastTime = ev["t"].get<double>();
        const std::string kind = ev["ev"].get<std::string>();
        kinds.insert(kind);
        // `ev` is not const, so asking for a missing key inserts a null, and the type check fails
        // instead of the access being undefined.
        if (kind == "log") {
            EXPECT_TRUE(ev["level"].is_string() && ev["msg"].is_string()) << line;
        } else if (kind == "nav") {
            EXPECT_TRUE(ev["op"].is_string() && ev["stack"].is_array()) << line;
        } else if (kind == "sound") {
            EXPECT_TRUE(ev["op"].is_string() && ev["source"].is_string()) << line;
        } else if (kind == "pref") {
            EXPECT_TRUE(ev["key"].is_string() && ev["value"].is_number_integer()) << line;
        } else if (kind == "ads") {
            // Either key will do: the absent one reads as null and only makes its half of the
            // condition false.
            EXPECT_TRUE(ev["ad"].is_string() && (ev["call"].is_string() || ev["event"].is_string())) << line;
        } else if (kind == "dump") {
            EXPECT_TRUE(ev["target"].is_string() && ev["path"].is_string() && ev["components"].is_array()) << line;
        } else if (kind == "end") {
            EXPECT_TRUE(ev["stack"].is_array() && ev["prefs"].is_object()) << line;
            // Braces around a single string make an array of one element, not a string. The
            // script's PopMenuToState at 40 seconds is what leaves StartScene alone on the stack.
            EXPECT_EQ(ev["stack"], (nlohmann::json{"StartScene"})) << line;
            // A missing key reads as -1 and so fails like a wrong value.
            EXPECT_EQ(ev["prefs"].value("LifeHit", -1), 3) << line;
        }
    }
    // The checks in the loop pass silently for a kind that never occurs, so each of these must
    // have been seen at least once.
    for (const char* kind : {"log", "nav", "sound", "pref", "save", "ads", "dump", "end"}) {
        EXPECT_TRUE(kinds.contains(kind)) << "no \"" << kind << "\" event";
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(R"("ev":"end")"), std::string::npos) << "the end event closes the trace";
    // The script's call of Nobody.Anything must leave exactly one message and must not stop the
    // run.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("no live target Nobody") != std::string::npos; }),
              1);
}

// A dump shows the stack and the fields of its target.
TEST(GameSessionTrace, ADumpShowsStackAndFields) {
    MemoryTraceSink sink;
    {
        SessionConfig config;
        config.trace = &sink;
        GameSession session(config);
        ASSERT_TRUE(session.Load()) << session.LoadError();
        session.RunFrames(2);
        ASSERT_TRUE(session.Call("MenuManager", "PushMenu", "SettingScene", true));
        ASSERT_TRUE(session.Dump("MenuManager"));
        // A dump without a target returns false and writes no event, which is why exactly one is
        // expected below.
        EXPECT_FALSE(session.Dump("NoSuchThing"));
    }
    const std::vector<std::string> dumps = sink.Matching(R"("ev":"dump")");
    ASSERT_EQ(dumps.size(), 1u);
    nlohmann::json dump = nlohmann::json::parse(dumps[0]);
    EXPECT_EQ(dump["path"], "Managers/MenuManager");
    bool found = false;
    for (const auto& component : dump["components"]) {
        if (component["type"] == "MenuManager") {
            found = true;
            // The parentheses keep the preprocessor from splitting the macro's arguments at the
            // comma between the braces.
            EXPECT_EQ(component["fields"]["navigationStack"], (nlohmann::json{"StartScene", "SettingScene"}));
            EXPECT_EQ(component["fields"]["mode"], "Templates");
        }
    }
    // The loop checks nothing if no component has the type looked for, so this makes sure that one
    // did.
    EXPECT_TRUE(found) << dumps[0];
}

// A requested scene replaces the loaded one after the frame.
TEST(GameSessionScenes, ARequestedSceneReplacesIt) {
    MemoryTraceSink sink;
    SessionConfig config;
    config.trace = &sink;
    GameSession session(config);
    ASSERT_TRUE(session.Load()) << session.LoadError();
    session.RunSeconds(0.5);
    SceneObject* before = session.FindTarget("Root/TitleScreen");
    ASSERT_NE(before, nullptr);
    // The id is kept because the load destroys the object; `before` must not be used after the
    // next frame.
    const ObjectId oldTitle = before->Id();

    const int pushes = sink.Count(R"("op":"push")");
    // Names the scene that is already loaded, which still has to be built anew. The request takes
    // effect in the Frame call that follows.
    session.GetEngine().RequestSceneLoad(session.GetEngine().GetScene().Name());
    session.Frame();
    // The game manager lasts across the load and hands the new menu manager the stack the old one left.
    EXPECT_EQ(sink.Count(R"("op":"push")"), pushes) << "the stored stack is shown, not pushed again";
    EXPECT_EQ(session.GetEngine().GetScene().Resolve(oldTitle), nullptr) << "the old scene's objects are gone";
    SceneObject* after = session.FindTarget("Root/TitleScreen");
    ASSERT_NE(after, nullptr) << "the reloaded scene shows its title screen";
    // Were ids handed out again, an old id could resolve to an object of the new scene.
    EXPECT_NE(after->Id(), oldTitle);

    session.GetEngine().RequestSceneLoad("NoSuchScene");
    session.Frame();
    // A load that fails is logged once and the session runs on, ready for the next request.
    EXPECT_EQ(sink.Count(R"("level":"error","msg":"GameSession: the scene NoSuchScene could not be loaded)"), 1);
    session.GetEngine().RequestSceneLoad("../../scene");
    session.Frame();
    EXPECT_EQ(
        sink.Count(R"("msg":"GameSession: the scene ../../scene could not be loaded: no such scene in the asset)"), 1)
        << "a scene name never leads out of the asset folder";
}

// A second game on the same data folder is refused with one line.
TEST(GameSessionData, ASecondGameIsRefused) {
    SessionConfig config;
    config.dataDir = FreshTestDir();
    GameSession first(config);
    ASSERT_TRUE(first.Load()) << first.LoadError();
    // Making the second session is allowed while the first one is alive; the refusal comes from
    // its Load.
    GameSession second(config);
    EXPECT_FALSE(second.Load());
    EXPECT_NE(second.LoadError().find("in use by another Snowlane game"), std::string::npos) << second.LoadError();
    EXPECT_EQ(second.LoadError().find('\n'), std::string::npos);
}

// A refused start once opened the running game's board first: it deleted the save under way and moved an
// unreadable board aside under the running game's feet.
TEST(GameSessionData, ARefusedStartTouchesNothing) {
    SessionConfig config;
    config.dataDir = FreshTestDir();
    GameSession first(config);
    ASSERT_TRUE(first.Load()) << first.LoadError();
    const std::string inFlight = config.dataDir + "/leaderboard.json.tmp.a1b2c3";
    const std::string board = config.dataDir + "/leaderboard.json";
    const std::string prefsInFlight = config.dataDir + "/prefs.json.tmp.d4e5f6";
    // These files are planted after the first game has loaded, so its own start cannot have
    // touched them. Both JSON texts stop halfway, as a file still being written does.
    WriteFile(inFlight, "{\"highscore\": [{\"score\": 7, \"da");
    WriteFile(prefsInFlight, "{\"Coins\": 1");
    WriteFile(board, "not json: the running game is about to replace it");
    GameSession second(config);
    EXPECT_FALSE(second.Load());
    EXPECT_TRUE(std::filesystem::exists(inFlight)) << "the running game's save under way is still there";
    EXPECT_TRUE(std::filesystem::exists(prefsInFlight));
    EXPECT_EQ(ReadFile(board), "not json: the running game is about to replace it");
    EXPECT_FALSE(std::filesystem::exists(board + ".corrupt")) << "nothing was moved aside";
}

// Sends names with broken UTF-8 through a click and a dump. The bytes ff and fe never occur in
// valid UTF-8 and C0 AF is an overlong pair, while C3 A9 is a proper two-byte sequence.
TEST(GameSessionTrace, EveryLineIsJsonWhateverBytesANameHolds) {
    MemoryTraceSink sink;
    {
        SessionConfig config;
        config.trace = &sink;
        GameSession session(config);
        ASSERT_TRUE(session.Load()) << session.LoadError();
        const ScriptParseResult script =
            ParseScript("0.1 click \"Root/\xff\xfe caf\xC3\xA9\"\n0.2 dump \"\xC0\xAF\"\n0.3 quit\n", "bytes.txt");
        ASSERT_EQ(script.error, "");
        session.SetScript(script.commands);
        session.RunSeconds(1.0);
        session.WriteEnd();
    }
    int named = 0;
    for (const std::string& line : sink.lines) {
        const nlohmann::json ev = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(ev.is_discarded()) << line;
        // Each of the two bad bytes becomes one U+FFFD, which is EF BF BD in UTF-8, so two of them
        // stand before the blank and the valid C3 A9 follows unchanged.
        named += line.find("\xEF\xBF\xBD\xEF\xBF\xBD caf\xC3\xA9") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(named, 1) << "the bad bytes are replaced, the good ones kept";
}

// An integer argument that does not fit is refused not wrapped.
TEST(GameSessionCalls, AnOversizedIntegerIsRefused) {
    MemoryTraceSink sink;
    SessionConfig config;
    config.trace = &sink;
    GameSession session(config);
    ASSERT_TRUE(session.Load()) << session.LoadError();
    session.RunSeconds(0.2);
    const int pushes = sink.Count(R"("op":"push")");
    // 4294967297 is 2 to the 32nd plus 1, so keeping only its low 32 bits would pass 1 on to
    // PushMenu.
    EXPECT_FALSE(session.Call("MenuManager", "PushMenu", "4294967297", true)) << "would wrap to 1";
    // One more frame runs before the count, so that a push put off until then would be noticed
    // too.
    session.Frame();
    EXPECT_EQ(sink.Count(R"("op":"push")"), pushes);
    EXPECT_EQ(sink.Count("does not fit in 32 bits"), 1);
}

// Counts runs coins and the best distance as a run ends.
TEST(GameSessionSummary, CountsAsARunEnds) {
    SessionConfig config;
    config.autoplay = true; // so that the run lives long enough to earn
    GameSession session(config);
    ASSERT_TRUE(session.Load()) << session.LoadError();
    session.RunFrames(2);
    ASSERT_TRUE(session.Call("MenuManager", "PushMenu", "MainMenuScene", true));
    // The exact figures below belong to this length of run and the config's default seed; changing
    // either may shift them.
    session.RunSeconds(21.0);
    SessionSummary during = session.Summary();
    EXPECT_EQ(during.runs, 1);
    EXPECT_EQ(during.coinsEarned, 20);
    // Equal to coinsEarned because this session started with no coins.
    EXPECT_EQ(during.coins, 20);
    EXPECT_EQ(during.bestDistance, 0) << "saved only when the run ends";
    EXPECT_EQ(during.distanceSoFar, 20);

    // Ends the run by a direct call, so the moment does not depend on what the bot runs into.
    ASSERT_TRUE(session.Call("ShipCollision", "Dead", "", false));
    session.RunSeconds(2.0);
    SessionSummary after = session.Summary();
    EXPECT_EQ(after.bestDistance, 20);
    // No value at all, as opposed to a distance of 0, says that no run is under way.
    EXPECT_FALSE(after.distanceSoFar.has_value());
}

} // namespace
} // namespace snow::test
