#pragma once

#include <cstdint>

namespace sfxgen {

// Our own tiny generator instead of <random>: the standard distributions are allowed to differ between library
// versions, and the sounds must come out byte-identical everywhere.
class NoiseGenerator {
public:
    explicit NoiseGenerator(std::uint32_t seed);

    // Uniform in [-1, 1).
    double NextWhite();

    // Fresh random values `rateHz` times a second with straight lines in between: a cheap way to get rumbles and
    // grainy textures whose brightness follows the rate. At or above half the sample rate it is plain white noise.
    double NextSmooth(double rateHz, double sampleRate);

private:
    std::uint32_t m_state;
    double m_phase = 1.0;
    double m_previous = 0.0;
    double m_next = 0.0;
};

} // namespace sfxgen
