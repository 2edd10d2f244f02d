#include "noise_generator.h"

namespace sfxgen {

NoiseGenerator::NoiseGenerator(std::uint32_t seed)
{
    // Scramble so that neighbouring seeds do not start with similar sequences; xorshift must not start at zero.
    std::uint32_t s = seed * 0x9E3779B9u + 0x7F4A7C15u;
    s ^= s >> 16;
    s *= 0x85EBCA6Bu;
    s ^= s >> 13;
    m_state = s != 0 ? s : 0x12345678u;
}

double NoiseGenerator::NextWhite()
{
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return static_cast<double>(m_state) / 2147483648.0 - 1.0;
}

double NoiseGenerator::NextSmooth(double rateHz, double sampleRate)
{
    if (rateHz <= 0.0 || rateHz >= sampleRate * 0.5) {
        return NextWhite();
    }
    m_phase += rateHz / sampleRate;
    while (m_phase >= 1.0) {
        m_phase -= 1.0;
        m_previous = m_next;
        m_next = NextWhite();
    }
    return m_previous + (m_next - m_previous) * m_phase;
}

} // namespace sfxgen
