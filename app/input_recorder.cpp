#include "input_recorder.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/diagnostics/log.h"
#include "platform/diagnostics/shown_text.h"

namespace snow {

namespace {

/// Times and values with every digit they need to read back as the same number, so that a replay lands each
/// event in the same frame and moves by the same steps.
std::string Exact(double v) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.17g", v);
    return text.data();
}

std::string Exact(float v) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.9g", static_cast<double>(v));
    return text.data();
}

/// A word as the script reads it back, byte for byte: quoted when it holds anything the reader would split at or
/// take for a comment or an escape, and inside the quotes every byte that the reader does not take as it is
/// escaped (a line break would end the line and start another, which would then run on replay as a command).
std::string Word(const std::string& w) {
    if (!w.empty() && w.find_first_of(std::string_view(" \t\r\n\"#\\\0", 9)) == std::string::npos) {
        return w;
    }
    std::string out = "\"";
    for (char c : w) {
        switch (c) {
        case '"':
        case '\\':
            out += '\\';
            out += c;
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

const char* PointerVerb(PointerEvent::Type type) {
    switch (type) {
    case PointerEvent::Type::Down:
        return "down";
    case PointerEvent::Type::Up:
        return "up";
    case PointerEvent::Type::Move:
        return "move";
    }
    return "move";
}

} // namespace

void InputRecorder::Begin(uint64_t seed, const std::map<std::string, int32_t, std::less<>>& prefs) {
    m_out << "# A session of snowlane as its player played it; replay with: snowlane --headless --script FILE\n";
    m_out << "0 seed " << seed << "\n";
    for (const auto& [key, value] : prefs) {
        m_out << "0 pref " << Word(key) << " " << value << "\n";
    }
    // Written at once, so that a file that cannot take it says so at the start, not at the end.
    m_out.flush();
    Check();
}

void InputRecorder::Frame(double now, float dt, const InputState& input) {
    const std::string t = Exact(now);
    if (dt != m_step) {
        m_step = dt;
        m_out << t << " step " << Exact(dt) << "\n";
    }
    const auto& names = EnumTraits<Key>::Info().names;
    for (size_t k = 0; k < names.size(); ++k) {
        const Key key = static_cast<Key>(k);
        const bool down = input.KeyDown(key);
        const bool up = input.KeyUp(key);
        // Both in one frame: a tap (pressed, then let go) or a re-press (let go, then pressed again).
        if (down && up && input.KeyHeld(key)) {
            m_out << t << " key up " << names[k] << "\n" << t << " key down " << names[k] << "\n";
        } else if (down && up) {
            m_out << t << " key down " << names[k] << "\n" << t << " key up " << names[k] << "\n";
        } else if (down) {
            m_out << t << " key down " << names[k] << "\n";
        } else if (up) {
            m_out << t << " key up " << names[k] << "\n";
        }
    }
    for (const PointerEvent& e : input.PointerEvents()) {
        m_out << t << " pointer " << PointerVerb(e.type) << " " << Exact(e.position.x) << " " << Exact(e.position.y)
              << "\n";
    }
    Check();
}

void InputRecorder::Command(double now, const ScriptCommand& c) {
    const std::string t = Exact(now);
    switch (c.kind) {
    case ScriptCommand::Kind::Call:
        m_out << t << " call " << Word(c.target + "." + c.handler);
        if (c.hasArg) {
            m_out << " " << Word(c.arg);
        }
        m_out << "\n";
        break;
    case ScriptCommand::Kind::Dump:
        m_out << t << " dump " << Word(c.target) << "\n";
        break;
    case ScriptCommand::Kind::Shot:
        m_out << t << " shot " << Word(c.target) << "\n";
        break;
    default:
        // Input reaches the record through the frame's input state; the rest only sets the session up.
        break;
    }
    Check();
}

void InputRecorder::Check() {
    if (m_failed || m_out.good()) {
        return;
    }
    m_failed = true;
    const int error = errno;
    Log::Warning("cannot write the recording " + ShownText(m_name) + " (" +
                 (error != 0 ? std::string(std::strerror(error)) : std::string("the write failed")) +
                 "); what follows is not recorded");
}

bool InputRecorder::End(double now) {
    m_out << Exact(now) << " quit\n";
    m_out.flush();
    Check();
    return !m_failed;
}

} // namespace snow
