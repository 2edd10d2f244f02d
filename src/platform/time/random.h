#pragma once

#include <cstdint>

namespace snow {

/// The game's one random generator (xoshiro128**), seedable so that a seed and a script reproduce a run exactly.
class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    /// Uniform in [min, max); returns min when the range is empty.
    int32_t Range(int32_t min, int32_t maxExclusive);
    /// Uniform in [min, max).
    float Range(float min, float maxExclusive);
    uint32_t Next();

private:
    uint32_t m_s[4]{};
};

} // namespace snow
