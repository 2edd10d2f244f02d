#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/services/mailbox.h"

namespace snow::test {
namespace {

// Delivers by due time then posting order and holds what a delivery posts.
TEST(Mailbox, DeliversInOrderAndHoldsReposts) {
    double now = 0.0;
    Mailbox box(now);
    std::vector<std::string> got;
    box.Post(0.5, [&] { got.push_back("late"); });
    box.Post(0.0, [&] {
        got.push_back("first");
        box.Post(0.0, [&] { got.push_back("posted while delivering"); });
    });
    box.Post(0.0, [&] { got.push_back("second"); });
    box.Post(-1.0, [&] { got.push_back("a negative delay is none"); });

    box.Deliver();
    EXPECT_EQ(got, (std::vector<std::string>{"first", "second", "a negative delay is none"}));
    got.clear();
    now = 1.0 / 60.0;
    box.Deliver();
    EXPECT_EQ(got, std::vector<std::string>{"posted while delivering"});
    got.clear();
    // Thirty steps of a sixtieth add up to a hair under half a second: still due.
    now = 0.0;
    for (int i = 0; i < 30; ++i) {
        now += 1.0 / 60.0;
    }
    box.Deliver();
    EXPECT_EQ(got, std::vector<std::string>{"late"});
    EXPECT_EQ(box.Pending(), 0u);
}

} // namespace
} // namespace snow::test
