/*
 * Writes raw byte strings as a JsonWriter field and reads the line back with nlohmann::json, so
 * the check is on what an independent parser recovers, not on how the text was escaped.
 * Well-formed UTF-8 must come back unchanged, while in the malformed cases each bad byte must come
 * back as one U+FFFD.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/diagnostics/json_writer.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

struct StringCase : NamedCase {
    std::string bytes;
    std::string decoded; ///< what a JSON reader must get back
};

class JsonWriterStrings : public testing::TestWithParam<StringCase> {};

// Whatever bytes a name or a log line holds, the line is valid JSON.
TEST_P(JsonWriterStrings, WriteValidJson) {
    std::string out;
    JsonWriter(out).BeginObject().Field("s", GetParam().bytes).EndObject();
    // The false turns off exceptions, so bad JSON gives a discarded value that the next check can
    // report with the text.
    const nlohmann::json doc = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << out;
    EXPECT_EQ(doc["s"].get<std::string>(), GetParam().decoded);
}

const std::string kReplacement = "\xEF\xBF\xBD";

// The explicit length 3 keeps the nul, where the bare literal would end at the a. C0 AF is a
// two-byte form of the slash, ED A0 80 would be U+D800, and F4 90 80 80 would be U+110000, one
// past the last code point.
INSTANTIATE_TEST_SUITE_P(, JsonWriterStrings,
                         testing::Values(StringCase{"Plain", "Root/Play", "Root/Play"},
                                         StringCase{"QuotesAndControls", "a\"b\\c\n\t\x01", "a\"b\\c\n\t\x01"},
                                         StringCase{"Nul", std::string("a\0b", 3), std::string("a\0b", 3)},
                                         StringCase{"WellFormedUtf8", "caf\xC3\xA9 \xE2\x9D\x84 \xF0\x9F\x9A\xA4",
                                                    "caf\xC3\xA9 \xE2\x9D\x84 \xF0\x9F\x9A\xA4"},
                                         StringCase{"StrayBytes", "\xFF\xFEok", kReplacement + kReplacement + "ok"},
                                         StringCase{"CutSequence", "end\xE2\x9D", "end" + kReplacement + kReplacement},
                                         StringCase{"Overlong", "\xC0\xAF", kReplacement + kReplacement},
                                         StringCase{"Surrogate", "\xED\xA0\x80",
                                                    kReplacement + kReplacement + kReplacement},
                                         StringCase{"BeyondTheLastCodePoint", "\xF4\x90\x80\x80",
                                                    kReplacement + kReplacement + kReplacement + kReplacement}),
                         CaseName{});

} // namespace
} // namespace snow::test
