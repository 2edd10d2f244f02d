/*
 * Checks how AddGrouped sets commas between groups of three digits, and that it chains with Add in
 * one buffer.
 */
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "visual/text_buffer.h"

namespace snow::test {
namespace {

TEST(TextBuffer, GroupsTheThousandsAsTheStoresPrices) {
    struct Case {
        int32_t value;
        const char* text;
    };
    // 999 and 1000 lie on either side of the first comma, -999 shows that the sign is not counted
    // as a digit, and the lowest value has no positive int32_t counterpart.
    for (const Case c : {Case{0, "0"}, Case{7, "7"}, Case{999, "999"}, Case{1000, "1,000"}, Case{12345, "12,345"},
                         Case{150000, "150,000"}, Case{1234567, "1,234,567"}, Case{-1234, "-1,234"}, Case{-999, "-999"},
                         Case{std::numeric_limits<int32_t>::max(), "2,147,483,647"},
                         Case{std::numeric_limits<int32_t>::min(), "-2,147,483,648"}}) {
        EXPECT_EQ(TextBuffer().AddGrouped(c.value).View(), c.text) << c.value;
    }
    EXPECT_EQ(TextBuffer().Add("Coins: ").AddGrouped(5000).Add("!").View(), "Coins: 5,000!");
}

} // namespace
} // namespace snow::test
