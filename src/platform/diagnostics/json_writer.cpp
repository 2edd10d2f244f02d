#include "platform/diagnostics/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/diagnostics/float_text.h"

namespace snow {

void JsonWriter::Separate() {
    if (m_needComma) {
        m_out.push_back(',');
    }
    m_needComma = true;
}

JsonWriter& JsonWriter::BeginObject() {
    Separate();
    m_out.push_back('{');
    m_needComma = false;
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    m_out.push_back('}');
    m_needComma = true;
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    Separate();
    m_out.push_back('[');
    m_needComma = false;
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    m_out.push_back(']');
    m_needComma = true;
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
    String(key);
    m_out.push_back(':');
    m_needComma = false;
    return *this;
}

namespace {

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the bytes there are not one (a stray continuation
// byte, an overlong form, a surrogate, a code point past U+10FFFF, a cut sequence).
size_t Utf8SequenceLength(std::string_view s, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > s.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

} // namespace

// Names and log lines may hold any bytes (a script, a scene file); JSON text must be UTF-8, so a byte that does not
// start a well-formed sequence becomes U+FFFD.
JsonWriter& JsonWriter::String(std::string_view value) {
    Separate();
    m_out.push_back('"');
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            const size_t length = Utf8SequenceLength(value, i);
            if (length == 0) {
                m_out += "\xEF\xBF\xBD";
            } else {
                m_out.append(value.substr(i, length));
                i += length - 1;
            }
            continue;
        }
        switch (c) {
        case '"':
            m_out += "\\\"";
            break;
        case '\\':
            m_out += "\\\\";
            break;
        case '\n':
            m_out += "\\n";
            break;
        case '\r':
            m_out += "\\r";
            break;
        case '\t':
            m_out += "\\t";
            break;
        default:
            if (u < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(u));
                m_out += buf;
            } else {
                m_out.push_back(c);
            }
        }
    }
    m_out.push_back('"');
    return *this;
}

JsonWriter& JsonWriter::Int(int64_t value) {
    Separate();
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    m_out.append(buf, res.ptr);
    return *this;
}

JsonWriter& JsonWriter::Float(double value) {
    Separate();
    if (!std::isfinite(value)) {
        m_out += "null";
        return *this;
    }
    // Fixed precision keeps traces byte-identical across runs and readable; -0 prints as 0.
    double rounded = std::round(value * 10000.0) / 10000.0;
    if (rounded == 0.0) {
        rounded = 0.0;
    }
    char buf[48];
    m_out.append(buf, WriteGeneral(buf, buf + sizeof buf, rounded, 10));
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    Separate();
    m_out += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    Separate();
    m_out += "null";
    return *this;
}

} // namespace snow
