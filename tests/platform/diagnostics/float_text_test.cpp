/*
 * Gives portable::WriteShortest, WriteGeneral and ReadDouble the same input as std::to_chars and
 * std::from_chars and requires equal results. ValuesCase carries a generator function into the
 * FloatText tests, which compare its values one by one, print the first five mismatches and check
 * the total at the end. FloatTextRead compares the two readers on short texts, and FloatTextRoom
 * offers the shortest writer buffers from empty up to an exact fit. The random generators have
 * fixed seeds.
 */
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/diagnostics/float_text.h"
#include "support/case_name.h"

// The portable forms stand in for the standard library's where it lacks them (the browser build); traces must
// come out byte for byte the same, so they are held to the desktop library's own output here.
namespace snow::test {
namespace {

// to_chars writes no terminating null, so the string is built from the range up to r.ptr. The
// shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308, so 64
// leave ample room.
std::string Standard(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string StandardGeneral(double v, int precision) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    return std::string(buf, r.ptr);
}

std::string Portable(double v) {
    char buf[64];
    char* end = portable::WriteShortest(buf, buf + sizeof buf, v);
    // A null end means the text did not fit. The placeholder equals no number's text, so such a
    // value shows up as a mismatch.
    return end ? std::string(buf, end) : std::string("<no room>");
}

std::string PortableGeneral(double v, int precision) {
    char buf[400];
    char* end = portable::WriteGeneral(buf, buf + sizeof buf, v, precision);
    return end ? std::string(buf, end) : std::string("<no room>");
}

double FromBits(uint64_t bits) {
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

struct ValuesCase : NamedCase {
    // A function rather than a list, so the values are built when a test calls it and not while
    // the suites are registered.
    std::function<std::vector<double>()> values;
};

// to_chars picks the shorter of fixed and scientific notation, and fixed on a tie: 1e4 is 10000,
// 1e5 is 1e+05, and 0.000123, eight characters either way, stays fixed. 9007199254740993 is 2^53 +
// 1, which no double holds, so the literal rounds to 9007199254740992.
std::vector<double> EdgeValues() {
    const double inf = std::numeric_limits<double>::infinity();
    return {0.0,
            -0.0,
            1.0,
            -1.0,
            0.1,
            0.2,
            0.3,
            1.0 / 3.0,
            2.0 / 3.0,
            0.5,
            1e-5,
            1e-4,
            1e4,
            1e5,
            1e15,
            1e16,
            1e21,
            1e22,
            1e23,
            123456.0,
            1234567.0,
            12345678901234567890.0,
            9007199254740991.0,
            9007199254740993.0,
            5e-324,
            1e-323,
            2.2250738585072009e-308,
            2.2250738585072014e-308,
            1.7976931348623157e308,
            4.9406564584124654e-324,
            100.0,
            1200.0,
            0.000123,
            -2.5,
            3.14159,
            299792458.0,
            inf,
            -inf,
            std::numeric_limits<double>::quiet_NaN(),
            -std::numeric_limits<double>::quiet_NaN()};
}

std::vector<double> RandomBits() {
    std::mt19937_64 rng(20261226);
    std::vector<double> out;
    while (out.size() < 60000) {
        const double v = FromBits(rng());
        // Random bits spread evenly over the exponents, so tiny and huge values are as common as
        // ordinary ones. About one pattern in 2048 is infinity or NaN and is replaced by a further
        // draw.
        if (std::isfinite(v)) {
            out.push_back(v);
        }
    }
    return out;
}

// What the trace writer hands over: game values rounded to four places.
std::vector<double> TraceRounded() {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> spread(-5000.0, 5000.0);
    std::vector<double> out;
    for (int i = 0; i < 60000; ++i) {
        const double v = i % 3 == 0 ? spread(rng) : spread(rng) / 1000.0;
        // Gives the double nearest to a number with four decimals: 1.23456 becomes 12345.6, then
        // 12346, then 1.2346.
        out.push_back(std::round(v * 10000.0) / 10000.0);
    }
    return out;
}

// Where the spacing of doubles changes, the nearest shortest text can lie outside the narrower side.
std::vector<double> PowersOfTwoAndNeighbours() {
    std::vector<double> out;
    // Runs from the smallest subnormal to the largest power of two a double holds, so ldexp is
    // exact throughout. The lower neighbour of the first is 0.
    for (int e = -1074; e <= 1023; ++e) {
        const double p = std::ldexp(1.0, e);
        out.push_back(p);
        out.push_back(std::nextafter(p, 0.0));
        out.push_back(std::nextafter(p, std::numeric_limits<double>::infinity()));
    }
    return out;
}

std::vector<double> PowersOfTenAndNeighbours() {
    std::vector<double> out;
    for (int e = -323; e <= 308; ++e) {
        const double p = std::strtod(("1e" + std::to_string(e)).c_str(), nullptr);
        for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, std::numeric_limits<double>::infinity()), 9.5 * p,
                         5.0 * p}) {
            // 9.5 and 5 times 1e308 overflow to infinity and are left out.
            if (std::isfinite(v)) {
                out.push_back(v);
            }
        }
    }
    return out;
}

std::vector<double> Integers() {
    std::vector<double> out;
    for (int i = -2000; i <= 2000; ++i) {
        out.push_back(i);
        out.push_back(i * 1000.0);
        out.push_back(i * 99999.0);
    }
    return out;
}

class FloatText : public testing::TestWithParam<ValuesCase> {};

TEST_P(FloatText, ShortestMatchesTheStandardLibrary) {
    int mismatches = 0;
    for (double v : GetParam().values()) {
        const std::string want = Standard(v);
        const std::string got = Portable(v);
        if (got != want && ++mismatches <= 5) {
            ADD_FAILURE() << "bits " << std::hex << std::bit_cast<uint64_t>(v) << ": " << got << " instead of " << want;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// General matches the standard library at every precision.
TEST_P(FloatText, GeneralMatchesTheLibrary) {
    int mismatches = 0;
    int n = 0;
    for (double v : GetParam().values()) {
        const int precision = 1 + (n++ % 17); // each value at one precision, all precisions over the values
        // The rotation gives the first value precision 1, the 17th 17 and the 18th 1 again. Ten is
        // tried for each value besides.
        for (int p : {precision, 10}) {
            const std::string want = StandardGeneral(v, p);
            const std::string got = PortableGeneral(v, p);
            if (got != want && ++mismatches <= 5) {
                ADD_FAILURE() << "bits " << std::hex << std::bit_cast<uint64_t>(v) << std::dec << " at " << p << ": "
                              << got << " instead of " << want;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Shortest text reads back through both readers.
TEST_P(FloatText, ShortestReadsBack) {
    int mismatches = 0;
    for (double v : GetParam().values()) {
        const std::string text = Standard(v);
        // from_chars leaves its output alone when it fails, so equal start values keep a failure
        // both readers agree on from looking like a difference.
        double want = -7.0;
        double got = -7.0;
        const auto a = std::from_chars(text.data(), text.data() + text.size(), want);
        const ReadResult b = portable::ReadDouble(text.data(), text.data() + text.size(), got);
        // Both readers got the same buffer, so their end pointers can be compared directly.
        // Comparing bits tells -0 from 0, which == would not; two NaNs pass whatever their sign or
        // payload.
        const bool same =
            a.ec == b.ec && a.ptr == b.ptr &&
            (std::bit_cast<uint64_t>(want) == std::bit_cast<uint64_t>(got) || (std::isnan(want) && std::isnan(got)));
        if (!same && ++mismatches <= 5) {
            ADD_FAILURE() << text << ": read as " << got << " instead of " << want;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(
    , FloatText,
                         testing::Values(ValuesCase{"Edges", EdgeValues}, ValuesCase{"RandomBits", RandomBits},
                                         ValuesCase{"TraceRounded", TraceRounded},
                                         ValuesCase{"PowersOfTwo", PowersOfTwoAndNeighbours},
                                         ValuesCase{"PowersOfTen", PowersOfTenAndNeighbours},
                                         ValuesCase{"Integers", Integers}),
                         CaseName{});

struct ReadCase : NamedCase {
    const char* text;
};

class FloatTextRead : public testing::TestWithParam<ReadCase> {};

// Where a reading stops, what it reports and whether it keeps the old value all match from_chars, for the texts
// an SVG file may hold around its numbers.
TEST_P(FloatTextRead, MatchesFromChars) {
    const std::string text = GetParam().text;
    double want = -7.0;
    double got = -7.0;
    const auto a = std::from_chars(text.data(), text.data() + text.size(), want);
    const ReadResult b = portable::ReadDouble(text.data(), text.data() + text.size(), got);
    EXPECT_EQ(b.ec, a.ec);
    EXPECT_EQ(b.ptr - text.data(), a.ptr - text.data());
    // Here a NaN must match in sign and payload too; there is no exception for it as in
    // ShortestReadsBack.
    EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want)) << got << " instead of " << want;
}

// from_chars takes the longest valid prefix: 1e and 1e+x read as 1 and stop at the e, and 0x1p3
// reads as 0 and stops at the x. A leading plus or space is not accepted, and 1e400 is out of
// range, which leaves the value at -7.
INSTANTIATE_TEST_SUITE_P(Texts, FloatTextRead,
                         testing::Values(ReadCase{"Plain", "12.5"}, ReadCase{"Negative", "-0.25"},
                                         ReadCase{"NegativeZero", "-0"}, ReadCase{"LeadingPoint", ".5"},
                                         ReadCase{"TrailingPoint", "3."}, ReadCase{"Exponent", "1e5,"},
                                         ReadCase{"SignedExponent", "2.5E-3 "}, ReadCase{"ExponentWithoutDigits", "1e"},
                                         ReadCase{"ExponentSignOnly", "1e+x"}, ReadCase{"LeadingPlus", "+1"},
                                         ReadCase{"LeadingZeros", "00012"}, ReadCase{"Underflow", "1e-400"},
                                         ReadCase{"ZeroWithHugeExponent", "0e999"}, ReadCase{"Overflow", "1e400"},
                                         ReadCase{"Subnormal", "4e-320"},
                                         ReadCase{"LongFraction", "0.1000000000000000055511151231257827"},
                                         ReadCase{"NoDigits", "-."}, ReadCase{"Letters", "abc"},
                                         ReadCase{"Infinity", "inf"}, ReadCase{"NegativeNan", "-nan"},
                                         ReadCase{"Hex", "0x1p3"}, ReadCase{"Space", " 1"}, ReadCase{"Empty", ""}),
                         CaseName{});

TEST(FloatTextRoom, ReportsAFullBufferAsTheStandardLibraryDoes) {
    for (double v : {0.1, 123456.0, 1e300, -2.5e-300}) {
        const std::string whole = Standard(v);
        char buf[64];
        // Each size short of the whole text must give null, and the exact size must do, with no
        // spare place for a terminating null: 0.1 fails with 0, 1 and 2 characters and fits in 3.
        for (size_t room = 0; room <= whole.size(); ++room) {
            char* end = portable::WriteShortest(buf, buf + room, v);
            if (room < whole.size()) {
                EXPECT_EQ(end, nullptr) << whole << " in " << room;
            } else {
                ASSERT_NE(end, nullptr);
                EXPECT_EQ(std::string(buf, end), whole);
            }
        }
    }
}

} // namespace
} // namespace snow::test
