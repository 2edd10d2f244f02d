// Any bytes as a driving script: the parser either returns commands in time order or one short line naming the line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace snow;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ScriptParseResult r = ParseScript(text, "fuzz.txt");
    if (!r.error.empty()) {
        if (!r.commands.empty() || r.error.rfind("fuzz.txt:", 0) != 0 || r.error.size() > 600 ||
            r.error.find('\n') != std::string::npos) {
            __builtin_trap();
        }
        return 0;
    }
    double last = 0.0;
    for (const ScriptCommand& c : r.commands) {
        if (c.time < last) {
            __builtin_trap();
        }
        last = c.time;
    }
    return 0;
}
