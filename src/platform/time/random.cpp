/*
 * Turns a 64-bit seed into four 32-bit state words and draws whole and fractional numbers from
 * them. Both Range overloads draw through Next, so the order and number of calls decide what a
 * seed yields.
 */
#include "platform/time/random.h"

namespace snow {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
} // namespace

void RandomGenerator::Seed(uint64_t seed) {
    uint64_t x = seed;
    uint64_t a = SplitMix(x);
    uint64_t b = SplitMix(x);
    m_s[0] = static_cast<uint32_t>(a);
    m_s[1] = static_cast<uint32_t>(a >> 32);
    m_s[2] = static_cast<uint32_t>(b);
    m_s[3] = static_cast<uint32_t>(b >> 32);
    // An all-zero state would stay zero through every step of Next.
    if ((m_s[0] | m_s[1] | m_s[2] | m_s[3]) == 0) {
        m_s[0] = 1;
    }
}

uint32_t RandomGenerator::Next() {
    uint32_t result = Rotl(m_s[1] * 5, 7) * 9;
    uint32_t t = m_s[1] << 9;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = Rotl(m_s[3], 11);
    return result;
}

int32_t RandomGenerator::Range(int32_t min, int32_t maxExclusive) {
    if (maxExclusive <= min) {
        return min;
    }
    // Subtracting in 64 bits keeps the widest int32 range from overflowing. With a span of 10,
    // limit is 4294967290 and the six values from there up are drawn again, so one call may use
    // several draws.
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - min);
    // Rejection keeps every value equally likely.
    uint32_t limit = UINT32_MAX - (UINT32_MAX % span);
    uint32_t r = Next();
    while (r >= limit) {
        r = Next();
    }
    return static_cast<int32_t>(static_cast<int64_t>(min) + (r % span));
}

float RandomGenerator::Range(float min, float maxExclusive) {
    // The top 24 bits fit a float exactly, so unit stays below 1.
    float unit = static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f);
    float v = min + (maxExclusive - min) * unit;
    // Rounding can still lift v to maxExclusive.
    return v < maxExclusive ? v : min;
}

} // namespace snow
