/*
 * Builds JSON text by appending to one string, with no tree in between. A single flag,
 * `m_needComma`, carries the state: each value calls `Separate` before it writes, and opening a
 * container or writing a key clears the flag so that what follows gets no comma. Calls must come
 * in document order, with a `Key` before each value in an object and an End for each Begin, since
 * nesting is not tracked here.
 */
#include "platform/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace snow {

void JsonWriter::Separate() {
    if (m_needComma) {
        m_out.push_back(',');
    }
    // Set for the next sibling; the Begin methods and `Key` reset it after calling this.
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
    // The closed container is itself a value, so a sibling after it needs a comma even when the
    // container was empty.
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
    // The key goes through `String` for its comma and escaping. Clearing the flag below then keeps
    // the value next to its colon: a second member comes out as `,"b":2`.
    String(key);
    m_out.push_back(':');
    m_needComma = false;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
    Separate();
    m_out.push_back('"');
    for (char c : value) {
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
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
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
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(value)) {
        m_out += "null";
        return *this;
    }
    // Fixed precision keeps traces byte-identical across runs and readable; -0 prints as 0.
    double rounded = std::round(value * 10000.0) / 10000.0;
    // Negative zero compares equal to zero, so this assignment drops the sign: -0.00001 rounds to
    // -0 and prints as 0.
    if (rounded == 0.0) {
        rounded = 0.0;
    }
    char buf[48];
    auto res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::general, 10);
    m_out.append(buf, res.ptr);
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
