#pragma once

#include "recipe.h"

namespace sfxgen {

// Tonal waveforms. Square and saw are corrected around their jumps so that high notes do not fold back into
// ugly inharmonic whistles at our low sample rate.
class Oscillator {
public:
    Oscillator(Wave wave, double duty);

    // Advances by one sample at `freqHz`; `phaseOffset` (in cycles) is added for phase modulation.
    double Next(double freqHz, double phaseOffset, double sampleRate);

private:
    Wave m_wave;
    double m_duty;
    double m_phase = 0.0;
};

} // namespace sfxgen
