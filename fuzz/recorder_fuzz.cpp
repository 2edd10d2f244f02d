// Any bytes as the names and numbers of a session: what the recorder writes reads back as the same commands,
// every name byte for byte (none splits a line or adds one), every time, step and position exactly, a recording
// of the read-back script is the same text, and the game played from the read-back script does what it did played
// from the session's own commands: two headless sessions of the game, one for each, run the same few frames and
// must write the same trace. The two are loaded once for the whole process and go on from input to input side by
// side (a scene load is most of a session's cost); as long as every input made them do the same, they stand in the
// same state when the next one begins, and the first input that parts them is the one that fails.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game_session.h"
#include "input_recorder.h"
#include "platform/ui/input.h"
#include "script.h"
#include "trace_sinks.h"

namespace {

using namespace snow;

/// Names cut from the input at 0xFF bytes; each at most a preference key's length.
std::vector<std::string> Names(const uint8_t* data, size_t size) {
    std::vector<std::string> names(1);
    for (size_t i = 0; i < size && names.size() < 32; ++i) {
        if (data[i] == 0xFF) {
            names.emplace_back();
        } else if (names.back().size() < 256) {
            names.back().push_back(static_cast<char>(data[i]));
        }
    }
    return names;
}

/// A float from four bytes of the input, or `fallback` where it is not one a script may hold.
float FloatAt(const uint8_t* data, size_t size, size_t at, float fallback, float least, float most) {
    if (at + 4 > size) {
        return fallback;
    }
    float v = 0.0f;
    std::memcpy(&v, data + at, 4);
    return std::isfinite(v) && v >= least && v <= most ? v : fallback;
}

bool TooLargeInteger(const std::string& word) {
    const size_t from = word.size() > 1 && (word[0] == '-' || word[0] == '+') ? 1 : 0;
    if (from >= word.size() || word.find_first_not_of("0123456789", from) != std::string::npos) {
        return false;
    }
    const std::string digits = word.substr(from);
    return digits.size() > 10 || std::stoll(digits) > 2147483647LL;
}

std::string Record(const std::vector<ScriptCommand>& commands, uint64_t seed,
                   const std::map<std::string, int32_t, std::less<>>& prefs) {
    std::ostringstream out;
    InputRecorder recorder(out);
    recorder.Begin(seed, prefs);
    double now = 0.0;
    for (const ScriptCommand& c : commands) {
        now = c.time;
        if (c.kind == ScriptCommand::Kind::Pointer) {
            InputState input;
            input.PushPointer({c.pointer, c.position});
            recorder.Frame(c.time, c.step, input);
            input.EndFrame();
        } else {
            recorder.Command(c.time, c);
        }
    }
    recorder.End(now);
    return out.str();
}

bool SameCommand(const ScriptCommand& a, const ScriptCommand& b) {
    return a.kind == b.kind && a.time == b.time && a.target == b.target && a.handler == b.handler && a.arg == b.arg &&
           a.hasArg == b.hasArg &&
           (a.kind != ScriptCommand::Kind::Pointer || (a.pointer == b.pointer && a.position.x == b.position.x &&
                                                       a.position.y == b.position.y && a.step == b.step));
}

/// The frames each session plays an input for: the commands due by then run, the rest of them in neither.
constexpr int kFrames = 4;
constexpr float kFrameStep = 1.0f / 60.0f;

/// The game as played from the session's commands and as played from the recording read back, each with a trace
/// of its own. A log line reaches every session's trace (stamped with that session's time), so a session's trace
/// is emptied before it plays and taken right after: what the other one logs meanwhile is not its own.
struct Replays {
    MemoryTraceSink originalTrace;
    MemoryTraceSink readBackTrace;
    std::unique_ptr<GameSession> original;
    std::unique_ptr<GameSession> readBack;

    /// Loads both afresh when there are none yet or one has stopped (a tap on the title's quit button).
    void Ready() {
        if (original && readBack && !original->Finished() && !readBack->Finished()) {
            return;
        }
        original.reset();
        readBack.reset();
        SessionConfig config; // preferences in memory, nothing written anywhere
        config.adLoadsFail = true;
        // Each loaded while it is the current engine (the one the game's code reaches), as it plays below.
        config.trace = &originalTrace;
        original = std::make_unique<GameSession>(config);
        const bool originalLoaded = original->Load();
        config.trace = &readBackTrace;
        readBack = std::make_unique<GameSession>(config);
        if (!originalLoaded || !readBack->Load()) {
            __builtin_trap(); // the game's own scene always loads
        }
    }

    /// Plays `script` (its times from the session's now on) for the frames, and hands back what it traced.
    static std::vector<std::string> Play(GameSession& session, MemoryTraceSink& trace,
                                         std::vector<ScriptCommand> script) {
        const CurrentEngine current(session.GetEngine());
        const double base = session.Now();
        for (ScriptCommand& c : script) {
            c.time += base;
        }
        trace.lines.clear();
        session.SetScript(std::move(script));
        session.RunFrames(kFrames, kFrameStep);
        return std::exchange(trace.lines, {});
    }
};

Replays& Sessions() {
    static auto* replays = new Replays(); // lives as long as the fuzzing process
    replays->Ready();
    return *replays;
}

/// A step command at `time`: every frame from then on is `step` long.
ScriptCommand StepAt(double time, float step) {
    ScriptCommand c;
    c.kind = ScriptCommand::Kind::Step;
    c.time = time;
    c.step = step;
    return c;
}

/// The session as it was played: its commands, and the frames' step where it changed (where the recorder writes a
/// step line), from the frames' usual step on.
std::vector<ScriptCommand> AsPlayed(const std::vector<ScriptCommand>& commands) {
    std::vector<ScriptCommand> played{StepAt(0.0, kFrameStep)};
    float step = kFrameStep;
    for (const ScriptCommand& c : commands) {
        if (c.kind == ScriptCommand::Kind::Pointer && c.step != step) {
            step = c.step;
            played.push_back(StepAt(c.time, step));
        }
        played.push_back(c);
    }
    return played;
}

/// The recording as a replay runs it: the seed and the preferences are the session's start (compared on their
/// own), and its closing quit is where the recording ended, not a command the session was given.
std::vector<ScriptCommand> AsReplayed(const std::vector<ScriptCommand>& readBack) {
    std::vector<ScriptCommand> replayed{StepAt(0.0, kFrameStep)};
    for (const ScriptCommand& c : readBack) {
        if (c.kind != ScriptCommand::Kind::Seed && c.kind != ScriptCommand::Kind::Pref &&
            c.kind != ScriptCommand::Kind::Quit) {
            replayed.push_back(c);
        }
    }
    return replayed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> names = Names(data, size);
    std::map<std::string, int32_t, std::less<>> prefs;
    for (size_t i = 0; i < names.size(); ++i) {
        prefs[names[i]] = static_cast<int32_t>(i) - 3;
    }
    std::vector<ScriptCommand> commands;
    double now = 0.0;
    for (size_t i = 0; i < names.size(); ++i) {
        // Times that are no whole frames, a few commands in a frame, all within the frames the sessions play.
        now += 0.0166666666666666 * static_cast<double>(i % 7) / 16.0;
        ScriptCommand c;
        c.time = now;
        c.target = names[i];
        switch (i % 4) {
        case 0:
            c.kind = ScriptCommand::Kind::Dump;
            break;
        case 1:
            c.kind = ScriptCommand::Kind::Shot;
            break;
        case 2:
            // As the reader hands them over: a target before the handler, an argument that is no integer
            // beyond 32 bits.
            c.kind = ScriptCommand::Kind::Call;
            c.target = c.target.empty() ? "T" : c.target;
            c.handler = "Handler";
            c.arg = names[(i + 2) % names.size()];
            c.hasArg = !c.arg.empty() && !TooLargeInteger(c.arg);
            c.arg = c.hasArg ? c.arg : "";
            break;
        default:
            c.kind = ScriptCommand::Kind::Pointer;
            c.target.clear();
            c.pointer = static_cast<PointerEvent::Type>(i % 3);
            c.position = {FloatAt(data, size, i * 4, 1.5f, -1e5f, 1e5f),
                          FloatAt(data, size, i * 4 + 4, -2.0f, -1e5f, 1e5f)};
            c.step = FloatAt(data, size, i * 4 + 8, 1.0f / 60.0f, 1e-4f, 1.0f);
            break;
        }
        commands.push_back(c);
    }
    const std::string text = Record(commands, size, prefs);
    const ScriptParseResult back = ParseScript(text, "record.txt");
    if (!back.error.empty()) {
        __builtin_trap(); // a recording always reads back
    }
    std::map<std::string, int32_t, std::less<>> prefsBack;
    std::vector<ScriptCommand> replayed;
    float step = 1.0f / 60.0f;
    for (ScriptCommand c : back.commands) {
        if (c.kind == ScriptCommand::Kind::Pref) {
            prefsBack[c.key] = c.prefValue;
        } else if (c.kind == ScriptCommand::Kind::Step) {
            step = c.step;
        } else if (c.kind != ScriptCommand::Kind::Seed && c.kind != ScriptCommand::Kind::Quit) {
            c.step = step;
            replayed.push_back(c);
        }
    }
    if (prefsBack != prefs || replayed.size() != commands.size()) {
        __builtin_trap(); // no name lost a preference or made a line of its own
    }
    for (size_t i = 0; i < commands.size(); ++i) {
        if (!SameCommand(commands[i], replayed[i])) {
            __builtin_trap();
        }
    }
    if (Record(replayed, size, prefsBack) != text) {
        __builtin_trap(); // a replay records as the session it replays
    }
    Replays& sessions = Sessions();
    if (sessions.original->Now() != sessions.readBack->Now()) {
        __builtin_trap(); // an earlier input parted them
    }
    const std::vector<std::string> played =
        Replays::Play(*sessions.original, sessions.originalTrace, AsPlayed(commands));
    const std::vector<std::string> replayedTrace =
        Replays::Play(*sessions.readBack, sessions.readBackTrace, AsReplayed(back.commands));
    if (played != replayedTrace) {
        // Where they part, for whoever looks at the find.
        size_t at = 0;
        while (at < played.size() && at < replayedTrace.size() && played[at] == replayedTrace[at]) {
            ++at;
        }
        std::fprintf(stderr, "trace line %zu played: %s\nreplayed: %s\n", at,
                     at < played.size() ? played[at].c_str() : "(none)",
                     at < replayedTrace.size() ? replayedTrace[at].c_str() : "(none)");
        __builtin_trap(); // the recording, replayed, made the game do something else
    }
    return 0;
}
