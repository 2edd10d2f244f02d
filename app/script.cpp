#include "script.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/input.h"

namespace snow {

namespace {

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) {
        words.push_back(w);
    }
    return words;
}

// Every key the game knows, so that a script can do whatever a player's keyboard, controller or window can.
bool IsKeyName(const std::string& k) {
    return EnumTraits<Key>::Info().Find(k) >= 0;
}

std::string KeyNames() {
    const auto& names = EnumTraits<Key>::Info().names;
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) {
        list += i == 0 ? "" : i + 1 == names.size() ? " or " : ", ";
        list += names[i];
    }
    return list;
}

} // namespace

ScriptParseResult ParseScript(const std::string& text, const std::string& fileName) {
    ScriptParseResult result;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    double last = 0.0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = raw.substr(0, raw.find('#'));
        std::vector<std::string> w = Words(line);
        if (w.empty()) {
            continue;
        }
        auto fail = [&](const std::string& message) {
            result.commands.clear();
            result.error = fileName + ":" + std::to_string(lineNo) + ": " + message;
            return result;
        };
        char* end = nullptr;
        double t = std::strtod(w[0].c_str(), &end);
        if (*end != '\0' || !std::isfinite(t) || t < 0.0) {
            return fail("a line starts with its time in seconds, not '" + w[0] + "'");
        }
        if (t < last) {
            return fail("time " + w[0] + " is earlier than the line before");
        }
        last = t;
        if (w.size() < 2) {
            return fail("a command must follow the time");
        }
        ScriptCommand c;
        c.time = t;
        c.line = lineNo;
        const std::string& verb = w[1];
        if (verb == "key") {
            if (w.size() != 4) {
                return fail("expected: T key down|up|tap KEY");
            }
            if (w[2] == "down") {
                c.kind = ScriptCommand::Kind::KeyDown;
            } else if (w[2] == "up") {
                c.kind = ScriptCommand::Kind::KeyUp;
            } else if (w[2] == "tap") {
                c.kind = ScriptCommand::Kind::KeyTap;
            } else {
                return fail("key takes down, up or tap, not '" + w[2] + "'");
            }
            if (!IsKeyName(w[3])) {
                return fail("unknown key '" + w[3] + "' (" + KeyNames() + ")");
            }
            c.key = w[3];
        } else if (verb == "click") {
            if (w.size() != 3) {
                return fail("expected: T click PATH");
            }
            c.kind = ScriptCommand::Kind::Click;
            c.target = w[2];
        } else if (verb == "call") {
            if (w.size() != 3 && w.size() != 4) {
                return fail("expected: T call TARGET.Handler [ARG]");
            }
            size_t dot = w[2].rfind('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == w[2].size()) {
                return fail("expected TARGET.Handler, not '" + w[2] + "'");
            }
            c.kind = ScriptCommand::Kind::Call;
            c.target = w[2].substr(0, dot);
            c.handler = w[2].substr(dot + 1);
            if (w.size() == 4) {
                c.arg = w[3];
                c.hasArg = true;
            }
        } else if (verb == "dump") {
            if (w.size() != 3) {
                return fail("expected: T dump TARGET");
            }
            c.kind = ScriptCommand::Kind::Dump;
            c.target = w[2];
        } else if (verb == "shot") {
            if (w.size() != 3) {
                return fail("expected: T shot FILE");
            }
            c.kind = ScriptCommand::Kind::Shot;
            c.target = w[2];
        } else if (verb == "quit") {
            if (w.size() != 2) {
                return fail("quit takes nothing after it");
            }
            c.kind = ScriptCommand::Kind::Quit;
        } else {
            return fail("unknown command '" + verb + "' (key, click, call, dump, shot or quit)");
        }
        result.commands.push_back(c);
    }
    return result;
}

ScriptParseResult LoadScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ScriptParseResult r;
        r.error = path + ": cannot be read";
        return r;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseScript(text.str(), path);
}

} // namespace snow
