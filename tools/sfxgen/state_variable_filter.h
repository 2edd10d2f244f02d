#pragma once

namespace sfxgen {

// A two-pole filter that stays stable while its cutoff moves every sample, which our sweeps rely on.
class StateVariableFilter {
public:
    double LowPass(double input, double cutoffHz, double q, double sampleRate);
    double HighPass(double input, double cutoffHz, double q, double sampleRate);

private:
    void Tick(double input, double cutoffHz, double q, double sampleRate);

    // Coefficients for the last cutoff and Q; most filters never move, so the tangent is rarely recomputed.
    double m_cutoff = -1.0;
    double m_q = -1.0;
    double m_k = 0.0;
    double m_a1 = 0.0;
    double m_a2 = 0.0;
    double m_a3 = 0.0;
    double m_state1 = 0.0;
    double m_state2 = 0.0;
    double m_low = 0.0;
    double m_band = 0.0;
    double m_high = 0.0;
};

} // namespace sfxgen
