#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/input.h"

namespace snow {

/// One line of a driving script.
struct ScriptCommand {
    /// Pointer, Step, Seed and Pref are what a recorded session is made of (see InputRecorder): a pointer event
    /// at a point of the virtual screen, the time step of the frames from then on, and, at time 0, the seed and the
    /// preferences the session starts from.
    enum class Kind { KeyDown, KeyUp, KeyTap, Click, Call, Dump, Shot, Quit, Pointer, Step, Seed, Pref };
    double time = 0.0; ///< unscaled seconds since start
    Kind kind = Kind::Quit;
    std::string key;    ///< key name for the key commands
    std::string target; ///< object path or component type name
    std::string handler;
    std::string arg; ///< empty when none
    bool hasArg = false;
    PointerEvent::Type pointer = PointerEvent::Type::Down;
    Vec2 position;           ///< virtual screen units, centre origin, y up
    float step = 0.0f;       ///< seconds a frame
    uint64_t seed = 0;
    int32_t prefValue = 0;   ///< for Pref; the key is in `key`
    int line = 0;
};

/// The smallest frame step a script may set: a smaller one would take days of frames to reach its next line,
/// and one too small to move the clock, forever.
inline constexpr double kMinScriptStep = 1e-4;

struct ScriptParseResult {
    std::vector<ScriptCommand> commands; ///< in file order; times never go backwards
    std::string error;                   ///< "FILE:LINE: message", empty on success
};

ScriptParseResult ParseScript(const std::string& text, const std::string& fileName);
ScriptParseResult LoadScript(const std::string& path);

} // namespace snow
