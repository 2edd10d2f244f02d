/*
 * Measures the loudest stretch of a sound as one level in decibels. Each sample passes through a
 * high shelf and then a high pass, and the squared results are summed over a sliding window whose
 * largest sum gives the level.
 */
#include "loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sfxgen {

namespace {

// The state in z1 and z2 carries over from sample to sample, so each stage needs its own Biquad
// and samples must go in in order.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;

    double Step(double x)
    {
        const double y = b0 * x + z1;
        // Uses the old z2, so it has to come before z2 is overwritten.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two weighting stages, designed for this sample rate from their analogue prototypes.
Biquad HighShelf(double sampleRate)
{
    const double f0 = 1681.974450955533;
    const double gainDb = 3.999843853973347;
    const double q = 0.7071752369554196;
    const double k = std::tan(std::numbers::pi * f0 / sampleRate);
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    Biquad f;
    f.b0 = (vh + vb * k / q + k * k) / a0;
    f.b1 = 2.0 * (k * k - vh) / a0;
    f.b2 = (vh - vb * k / q + k * k) / a0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

Biquad HighPass(double sampleRate)
{
    const double f0 = 38.13547087602444;
    const double q = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * f0 / sampleRate);
    const double a0 = 1.0 + k / q + k * k;
    Biquad f;
    // These three add up to zero, so a constant offset in the input dies away.
    f.b0 = 1.0;
    f.b1 = -2.0;
    f.b2 = 1.0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

} // namespace

double Loudness::ShortTermMax(const std::vector<double>& samples, double sampleRate)
{
    Biquad shelf = HighShelf(sampleRate);
    Biquad pass = HighPass(sampleRate);
    // At least one sample, which keeps the division by the window from being by zero.
    const auto window = static_cast<std::size_t>(std::max(1.0, std::round(kWindowSeconds * sampleRate)));
    // A sound shorter than the window counts with the silence around it, as the ear integrates it.
    std::vector<double> squares(samples.size() + window, 0.0);
    for (std::size_t i = 0; i < squares.size(); ++i) {
        const double x = i < samples.size() ? samples[i] : 0.0;
        const double y = pass.Step(shelf.Step(x));
        squares[i] = y * y;
    }
    double sum = 0.0;
    double best = 0.0;
    for (std::size_t i = 0; i < squares.size(); ++i) {
        sum += squares[i];
        if (i >= window) {
            // With a window of 3, i = 3 takes out squares[0] and leaves 1 to 3.
            sum -= squares[i - window];
        }
        best = std::max(best, sum);
    }
    const double meanSquare = best / static_cast<double>(window);
    // Silence gets the floor of -120, as log10 of zero has no finite value; a mean square of 1
    // gives -0.691.
    return meanSquare > 1e-12 ? -0.691 + 10.0 * std::log10(meanSquare) : -120.0;
}

} // namespace sfxgen
