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
    explicit InputRecorder(std::ostream& out) : m_out(out) {}

    void Begin(uint64_t seed, const std::map<std::string, int32_t, std::less<>>& prefs);
    /// The input of the frame about to be stepped by `dt`, at `now` seconds of unscaled time.
    void Frame(double now, float dt, const InputState& input);
    /// A script command that is not input (call, dump, shot), as it ran.
    void Command(double now, const ScriptCommand& command);
    /// The session ends here; the replay stops at the same frame.
    void End(double now);

private:
    std::ostream& m_out;
    float m_step = 1.0f / 60.0f;
};

} // namespace snow
