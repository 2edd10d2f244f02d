#pragma once

#include <vector>

namespace sfxgen {

// How loud a sound is to a listener rather than how high its loudest sample reaches: the signal goes through the
// standard broadcast weighting (a high shelf for the ear's presence boost, a high-pass for what it barely hears),
// and the loudness is that of the loudest short window. Short windows let a click and a long explosion be
// compared as a player hears them in a game, where effects last a fraction of a second.
class Loudness {
public:
    static constexpr double kWindowSeconds = 0.1;

    // Loudness units relative to full scale (a full-scale 1 kHz sine reads about -3); silence reads -120.
    static double ShortTermMax(const std::vector<double>& samples, double sampleRate);
};

} // namespace sfxgen
