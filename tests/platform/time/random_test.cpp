/*
 * Samples the random generator from fixed seeds, so that a failure repeats on the next run. The
 * range tests draw many values and check both the limits and that the draws get close to them,
 * since staying inside a range alone would also pass for a constant. The seed tests compare whole
 * sequences, first from generators built here, then through the engine's configuration.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/time/random.h"
#include "support/case_name.h"
#include "support/headless_scene.h"

namespace snow::test {
namespace {

struct IntRangeCase : NamedCase {
    int32_t min;
    int32_t maxExclusive;
};

class RandomIntRange : public testing::TestWithParam<IntRangeCase> {};

// Stays in the half open range and reaches both ends.
TEST_P(RandomIntRange, StaysInRangeReachesBothEnds) {
    RandomGenerator random(42);
    const int32_t min = GetParam().min;
    const int32_t max = GetParam().maxExclusive;
    std::set<int32_t> seen;
    for (int i = 0; i < 5000; ++i) {
        int32_t v = random.Range(min, max);
        ASSERT_GE(v, min);
        ASSERT_LT(v, max);
        seen.insert(v);
    }
    // Widened to 64 bits before subtracting, since the width of a large range doesn't fit 32. In
    // the widest case, 1 to 64, there are 63 values and 5000 draws give about 79 of each, so a
    // missing one points to the range and not to chance.
    if (static_cast<int64_t>(max) - min <= 64) {
        EXPECT_EQ(seen.size(), static_cast<size_t>(static_cast<int64_t>(max) - min)) << "every value turns up";
    }
    EXPECT_EQ(*seen.begin(), min);
}

INSTANTIATE_TEST_SUITE_P(, RandomIntRange,
                         testing::Values(IntRangeCase{"ThreeLanes", 0, 3}, IntRangeCase{"OneValue", 0, 1},
                                         IntRangeCase{"AroundZero", -5, 5}, IntRangeCase{"Ten", 0, 10},
                                         IntRangeCase{"FromOne", 1, 64}),
                         CaseName{});

TEST(Random, AnEmptyRangeGivesItsMinimum) {
    RandomGenerator random(7);
    EXPECT_EQ(random.Range(4, 4), 4);
    EXPECT_EQ(random.Range(9, 2), 9);
}

TEST(Random, TheWholeIntRangeWorks) {
    RandomGenerator random(3);
    bool negative = false;
    bool positive = false;
    for (int i = 0; i < 200; ++i) {
        // The width here is 2^32 - 1, which overflows a signed 32-bit subtraction.
        int32_t v = random.Range(INT32_MIN, INT32_MAX);
        ASSERT_LT(v, INT32_MAX);
        negative = negative || v < 0;
        positive = positive || v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(Random, FloatsStayInTheHalfOpenRange) {
    RandomGenerator random(11);
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        float v = random.Range(0.0f, 1.0f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        float w = random.Range(-2.5f, 2.5f);
        ASSERT_GE(w, -2.5f);
        ASSERT_LT(w, 2.5f);
    }
    // One percent of 20000 draws is about 200, so both ends are reached by a wide margin.
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
}

// Builds a new generator on each call, so equal results can come from the seed alone.
std::vector<uint32_t> Draws(uint64_t seed) {
    RandomGenerator random(seed);
    std::vector<uint32_t> out;
    for (int i = 0; i < 64; ++i) {
        out.push_back(random.Next());
    }
    return out;
}

// The same seed gives the same sequence and another seed another.
TEST(Random, SeedsGiveTheirOwnSequence) {
    EXPECT_EQ(Draws(1), Draws(1));
    EXPECT_EQ(Draws(0), Draws(0));
    EXPECT_NE(Draws(1), Draws(2));
    EXPECT_NE(Draws(0), Draws(1));
    // One value is drawn first: seeding again must discard the position reached, not just the old
    // seed.
    RandomGenerator reseeded(5);
    (void)reseeded.Next();
    reseeded.Seed(1);
    std::vector<uint32_t> again;
    for (int i = 0; i < 64; ++i) {
        again.push_back(reseeded.Next());
    }
    EXPECT_EQ(again, Draws(1));
}

TEST(Random, TheEngineSeedDrivesTheGameFacade) {
    auto draw = [](uint64_t seed) {
        EngineConfig config;
        config.seed = seed;
        // The scene is built from the seeded configuration and stays alive while the static
        // `Random` is drawn from.
        HeadlessScene s(config);
        std::vector<int32_t> out;
        for (int i = 0; i < 32; ++i) {
            out.push_back(Random::Range(0, 1000));
        }
        return out;
    };
    EXPECT_EQ(draw(9), draw(9));
    EXPECT_NE(draw(9), draw(10));
}

} // namespace
} // namespace snow::test
