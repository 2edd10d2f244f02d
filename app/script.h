#pragma once

#include <string>
#include <vector>

namespace snow {

/// One line of a driving script.
struct ScriptCommand {
    enum class Kind { KeyDown, KeyUp, KeyTap, Click, Call, Dump, Shot, Quit };
    double time = 0.0; ///< unscaled seconds since start
    Kind kind = Kind::Quit;
    std::string key;    ///< key name for the key commands
    std::string target; ///< object path or component type name
    std::string handler;
    std::string arg; ///< empty when none
    bool hasArg = false;
    int line = 0;
};

struct ScriptParseResult {
    std::vector<ScriptCommand> commands; ///< in file order; times never go backwards
    std::string error;                   ///< "FILE:LINE: message", empty on success
};

ScriptParseResult ParseScript(const std::string& text, const std::string& fileName);
ScriptParseResult LoadScript(const std::string& path);

} // namespace snow
