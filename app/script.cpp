#include "script.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "platform/diagnostics/shown_text.h"
#include "platform/storage/bounded_read.h"

#include "platform/ui/input.h"

namespace snow {

namespace {

// A script is a small text a person writes; these bounds only stop a broken or hostile file.
constexpr size_t kMaxScriptBytes = 4 * 1024 * 1024;
// What a line says after its time, once quotes and escapes are read, is bounded; the text itself may be longer, so
// that a recording of a long line (its time written in full, its words quoted and escaped) still reads back.
constexpr size_t kMaxWordsBytes = 4096;
constexpr size_t kMaxLineBytes = 16384;
constexpr double kMaxTime = 1e6;
// Pointer positions beyond a few screens are no tap a player could make.
constexpr double kMaxCoordinate = 1e5;
constexpr double kMaxStep = 1.0;

// A number as a person (or the recorder) writes one: one optional sign, digits with at most one point, an optional
// exponent, and nothing else. strtod alone would also take hexadecimal ("0x10" as 16), "inf", "nan" and the
// front of a longer word.
bool ReadDecimal(const std::string& word, double& out) {
    size_t at = word.size() > 1 && (word[0] == '-' || word[0] == '+') ? 1 : 0;
    const auto digits = [&] {
        const size_t from = at;
        while (at < word.size() && word[at] >= '0' && word[at] <= '9') {
            ++at;
        }
        return at - from;
    };
    size_t mantissa = digits();
    if (at < word.size() && word[at] == '.') {
        ++at;
        mantissa += digits();
    }
    if (mantissa == 0) {
        return false;
    }
    if (at < word.size() && (word[at] == 'e' || word[at] == 'E')) {
        ++at;
        if (at < word.size() && (word[at] == '-' || word[at] == '+')) {
            ++at;
        }
        if (digits() == 0) {
            return false;
        }
    }
    if (at != word.size()) {
        return false;
    }
    out = std::strtod(word.c_str(), nullptr);
    return std::isfinite(out);
}

// A whole number of 32 bits: one optional sign, then digits only ("5-7" and "--3" are no numbers).
bool ReadInt32(const std::string& word, int32_t& out) {
    const size_t from = word.size() > 1 && (word[0] == '-' || word[0] == '+') ? 1 : 0;
    if (from >= word.size() || word.find_first_not_of("0123456789", from) != std::string::npos) {
        return false;
    }
    errno = 0;
    const long long v = std::strtoll(word.c_str(), nullptr, 10);
    if (errno == ERANGE || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    out = static_cast<int32_t>(v);
    return true;
}

// Splits a line into words at blanks; a word in double quotes may hold blanks and the escapes `\"`, `\\`, `\n`,
// `\r` and `\0` (any other backslash is itself); `#` outside quotes starts a comment. Returns an error message,
// empty when the line is fine.
std::string Words(std::string_view line, std::vector<std::string>& words) {
    words.clear();
    size_t at = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++at;
            continue;
        }
        if (c == '#') {
            break;
        }
        std::string word;
        if (c == '"') {
            ++at;
            bool closed = false;
            while (at < line.size()) {
                const char q = line[at++];
                if (q == '"') {
                    closed = true;
                    break;
                }
                if (q == '\\' && at < line.size() && (line[at] == '"' || line[at] == '\\')) {
                    word.push_back(line[at++]);
                } else if (q == '\\' && at < line.size() && (line[at] == 'n' || line[at] == 'r' || line[at] == '0')) {
                    const char e = line[at++];
                    word.push_back(e == 'n' ? '\n' : e == 'r' ? '\r' : '\0');
                } else {
                    word.push_back(q);
                }
            }
            if (!closed) {
                return "a quoted word is not closed";
            }
        } else {
            while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r') {
                word.push_back(line[at++]);
            }
        }
        words.push_back(std::move(word));
    }
    return {};
}

// An argument that looks like an integer must fit the handlers' int32; "99999999999" must not wrap silently.
bool IntegerOutOfRange(const std::string& arg) {
    size_t digits = arg.size() > 1 && (arg[0] == '-' || arg[0] == '+') ? 1 : 0;
    if (digits >= arg.size() || arg.find_first_not_of("0123456789", digits) != std::string::npos) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(arg.c_str(), &end, 10);
    return errno == ERANGE || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max();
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
    int lineNo = 0;
    double last = 0.0;
    std::vector<std::string> w;
    for (size_t start = 0; start < text.size();) {
        const size_t newline = text.find('\n', start);
        const size_t stop = newline == std::string::npos ? text.size() : newline;
        const std::string_view line(text.data() + start, stop - start);
        start = stop + 1;
        ++lineNo;
        auto fail = [&](const std::string& message) {
            result.commands.clear();
            result.error = fileName + ":" + std::to_string(lineNo) + ": " + message;
            return result;
        };
        if (line.size() > kMaxLineBytes) {
            return fail("the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
        }
        if (line.find('\0') != std::string_view::npos) {
            return fail("the line holds a NUL byte");
        }
        if (std::string bad = Words(line, w); !bad.empty()) {
            return fail(bad);
        }
        if (w.empty()) {
            continue;
        }
        size_t said = w.size() - 1;
        for (size_t i = 1; i < w.size(); ++i) {
            said += w[i].size();
        }
        if (said > kMaxWordsBytes) {
            return fail("the line holds more than " + std::to_string(kMaxWordsBytes) + " bytes after its time");
        }
        double t = 0.0;
        if (!ReadDecimal(w[0], t) || t < 0.0) {
            return fail("a line starts with its time in seconds, not '" + ShownText(w[0]) + "'");
        }
        if (t > kMaxTime) {
            return fail("time " + ShownText(w[0]) + " is beyond " + std::to_string(static_cast<long>(kMaxTime)) +
                        " seconds");
        }
        if (t < last) {
            return fail("time " + ShownText(w[0]) + " is earlier than the line before");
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
                return fail("key takes down, up or tap, not '" + ShownText(w[2]) + "'");
            }
            if (!IsKeyName(w[3])) {
                return fail("unknown key '" + ShownText(w[3]) + "' (" + KeyNames() + ")");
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
                return fail("expected TARGET.Handler, not '" + ShownText(w[2]) + "'");
            }
            c.kind = ScriptCommand::Kind::Call;
            c.target = w[2].substr(0, dot);
            c.handler = w[2].substr(dot + 1);
            if (w.size() == 4) {
                if (IntegerOutOfRange(w[3])) {
                    return fail("the argument " + ShownText(w[3]) + " does not fit in a 32-bit integer");
                }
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
        } else if (verb == "pointer") {
            if (w.size() != 5) {
                return fail("expected: T pointer down|up|move X Y");
            }
            if (w[2] == "down") {
                c.pointer = PointerEvent::Type::Down;
            } else if (w[2] == "up") {
                c.pointer = PointerEvent::Type::Up;
            } else if (w[2] == "move") {
                c.pointer = PointerEvent::Type::Move;
            } else {
                return fail("pointer takes down, up or move, not '" + ShownText(w[2]) + "'");
            }
            float xy[2] = {0.0f, 0.0f};
            for (int i = 0; i < 2; ++i) {
                double v = 0.0;
                if (!ReadDecimal(w[3 + i], v) || std::fabs(v) > kMaxCoordinate) {
                    return fail("a pointer position is a number of screen units, not '" + ShownText(w[3 + i]) + "'");
                }
                xy[i] = static_cast<float>(v);
            }
            c.kind = ScriptCommand::Kind::Pointer;
            c.position = {xy[0], xy[1]};
        } else if (verb == "step") {
            double v = 0.0;
            // A step too small to move the clock would make frames without end.
            if (w.size() != 3 || !ReadDecimal(w[2], v) || !(v >= kMinScriptStep && v <= kMaxStep)) {
                return fail("expected: T step SECONDS, a frame's time step from 0.0001 to 1");
            }
            c.kind = ScriptCommand::Kind::Step;
            c.step = static_cast<float>(v);
        } else if (verb == "seed" || verb == "pref") {
            // They set the session up before its scene loads, so they only make sense at its very start.
            if (t != 0.0) {
                return fail(verb + " belongs at time 0, before anything happens");
            }
            if (verb == "seed") {
                errno = 0;
                const bool digits =
                    w.size() == 3 && !w[2].empty() && w[2].find_first_not_of("0123456789") == std::string::npos;
                const unsigned long long v = digits ? std::strtoull(w[2].c_str(), nullptr, 10) : 0;
                if (!digits || errno == ERANGE) {
                    return fail("expected: 0 seed N, a whole number");
                }
                c.kind = ScriptCommand::Kind::Seed;
                c.seed = v;
            } else {
                if (w.size() != 4 || w[2].empty() || !ReadInt32(w[3], c.prefValue)) {
                    return fail("expected: 0 pref KEY VALUE, VALUE a 32-bit integer");
                }
                c.kind = ScriptCommand::Kind::Pref;
                c.key = w[2];
            }
        } else {
            return fail("unknown command '" + ShownText(verb) +
                        "' (key, click, call, dump, shot, quit, pointer, step, seed or pref)");
        }
        result.commands.push_back(c);
    }
    return result;
}

ScriptParseResult LoadScript(const std::string& path) {
    std::string text;
    if (ReadStatus status = ReadRegularFile(path, kMaxScriptBytes, text); status != ReadStatus::Ok) {
        ScriptParseResult r;
        r.error = path + ": " +
                  (status == ReadStatus::Missing || status == ReadStatus::Unreadable
                       ? std::string("cannot be read")
                       : ReadStatusText(status, kMaxScriptBytes));
        return r;
    }
    return ParseScript(text, path);
}

} // namespace snow
