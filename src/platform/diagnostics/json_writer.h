#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace snow {

/// Appends compact JSON to a caller-owned string. It keeps no state but the "comma needed" flag, so a buffer
/// reused across frames allocates nothing once it has grown to size.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : m_out(out) {}

    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view key);
    JsonWriter& String(std::string_view value);
    JsonWriter& Int(int64_t value);
    JsonWriter& Float(double value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    JsonWriter& Field(std::string_view key, std::string_view value) { return Key(key).String(value); }
    JsonWriter& Field(std::string_view key, const char* value) { return Key(key).String(value); }
    JsonWriter& Field(std::string_view key, int64_t value) { return Key(key).Int(value); }
    JsonWriter& Field(std::string_view key, int32_t value) { return Key(key).Int(value); }
    JsonWriter& Field(std::string_view key, bool value) { return Key(key).Bool(value); }
    JsonWriter& FieldFloat(std::string_view key, double value) { return Key(key).Float(value); }

private:
    void Separate();
    std::string& m_out;
    bool m_needComma = false;
};

} // namespace snow
