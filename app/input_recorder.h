#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "platform/ui/input.h"
#include "script.h"

namespace snow {

/// Writes what a session's player did as a script that replays it exactly: the seed and the preferences the
/// session started from, every key and pointer event at the time it reached the game, each frame's time step
/// where it differs from the one before, and the script's own calls and dumps. A windowed session's odd moment
/// can so be replayed headless, frame for frame, to the same trace.
class InputRecorder {
public:
    /// `name` names the file in the warning that a failed write gives (once, at the write that failed).
    explicit InputRecorder(std::ostream& out, std::string name = "the record") : m_out(out), m_name(std::move(name)) {}

    void Begin(uint64_t seed, const std::map<std::string, int32_t, std::less<>>& prefs);
    /// The input of the frame about to be stepped by `dt`, at `now` seconds of unscaled time.
    void Frame(double now, float dt, const InputState& input);
    /// A script command that is not input (call, dump, shot), as it ran.
    void Command(double now, const ScriptCommand& command);
    /// The session ends here; the replay stops at the same frame. False when any of the record could not be
    /// written: the recording is incomplete and must not pass for one.
    bool End(double now);
    [[nodiscard]] bool Failed() const { return m_failed; }

private:
    /// Notices a write that failed, at once: a full disk must not end in a recording that silently stops.
    void Check();

    std::ostream& m_out;
    std::string m_name;
    bool m_failed = false;
    float m_step = 1.0f / 60.0f;
};

} // namespace snow
