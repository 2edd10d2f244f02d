/*
 * Passes whenever the test program compiles, links and starts, since its single check compares
 * constants.
 */
#include <gtest/gtest.h>
TEST(Placeholder, Builds) { EXPECT_EQ(1, 1); }
