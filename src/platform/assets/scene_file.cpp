/*
 * Measures JSON against the limits of a scene file and reads vectors and colours from it.
 * JsonDepth works on the raw text before a parse, Weight on parsed values, and the readers throw
 * LoadError with the object path and field they were given. The functions share no state.
 */
#include "platform/assets/scene_file.h"

#include <limits>
#include <vector>

namespace snow::scene_file {

// Expects an integer value. Unsigned values are compared apart because 18446744073709551615 read
// as int64_t would become -1 and seem to fit.
bool FitsInt32(const json& v) {
    if (v.is_number_unsigned()) {
        return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    }
    const auto n = v.get<int64_t>();
    return n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max();
}

// Brackets inside strings do not count. Opening and closing kinds are not matched against each
// other, so the result means something only for valid JSON; the parser rejects the rest.
int JsonDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so an escaped quote does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// The root is at depth 1. For {"ab": "xyz"} the weight is 7: one for the object, two for the key,
// one plus three for the string; the depth is 2.
size_t Weight(const json& root, int& depth) {
    size_t weight = 0;
    depth = 0;
    std::vector<std::pair<const json*, int>> todo{{&root, 1}};
    while (!todo.empty()) {
        // Copied out, since pop_back destroys the entry.
        auto [v, level] = todo.back();
        todo.pop_back();
        depth = std::max(depth, level);
        ++weight;
        if (v->is_string()) {
            weight += v->get_ref<const std::string&>().size();
        } else if (v->is_object()) {
            for (auto it = v->begin(); it != v->end(); ++it) {
                weight += it.key().size();
                todo.push_back({&it.value(), level + 1});
            }
        } else if (v->is_array()) {
            for (const auto& e : *v) {
                todo.push_back({&e, level + 1});
            }
        }
    }
    return weight;
}

std::string TypeName(const json& v) {
    switch (v.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return "an integer";
    case json::value_t::number_float:
        return "a number";
    case json::value_t::string:
        return "a string";
    case json::value_t::array:
        return "an array";
    case json::value_t::object:
        return "an object";
    default:
        return "a value";
    }
}

Vec3 ReadVec3(const json& v, const std::string& path, const char* field, Vec3 fallback) {
    if (v.is_number()) {
        float f = v.get<float>();
        return std::string_view(field) == "rotation" ? Vec3{0, 0, f} : Vec3{f, f, f};
    }
    if (!v.is_array() || v.size() < 2 || v.size() > 3) {
        throw LoadError(path, field, std::string("expected [x, y] or [x, y, z], got ") + TypeName(v));
    }
    for (const auto& e : v) {
        if (!e.is_number()) {
            throw LoadError(path, field, "expected numbers");
        }
    }
    // The fallback supplies only a missing z: [5, 7] with fallback {1, 1, 1} gives {5, 7, 1}.
    return {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : fallback.z};
}

Color ReadColor(const json& v, const std::string& path, const std::string& fieldName) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        // Tested up front because stoi would also take a sign or a space, reading "+f" as 15.
        bool allHex = s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' && allHex) {
            auto hex = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
            try {
                return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
            } catch (const std::exception&) {
            }
        }
        throw LoadError(path, fieldName, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got '" + s + "'");
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        for (const auto& e : v) {
            if (!e.is_number()) {
                throw LoadError(path, fieldName, "colour channels must be numbers");
            }
        }
        // Array channels are neither scaled nor clamped, so full intensity is 1, as in the hex
        // form, where "ff" becomes 255 / 255.
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
    }
    throw LoadError(path, fieldName, "expected a colour, got " + TypeName(v));
}

} // namespace snow::scene_file
