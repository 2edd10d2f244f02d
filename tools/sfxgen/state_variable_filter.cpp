/*
 * Runs one input sample at a time through a two-integrator filter, where both public calls advance
 * the same state. One object therefore serves one signal, with one call per sample at a fixed
 * rate.
 */
#include "state_variable_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sfxgen {

void StateVariableFilter::Tick(double input, double cutoffHz, double q, double sampleRate)
{
    if (cutoffHz != m_cutoff || q != m_q) {
        m_cutoff = cutoffHz;
        m_q = q;
        // The tangent grows without bound towards half the sample rate, so the cutoff stops at
        // 0.49 of it, 21609 Hz at 44100.
        const double fc = std::clamp(cutoffHz, 1.0, sampleRate * 0.49);
        const double g = std::tan(std::numbers::pi * fc / sampleRate);
        m_k = 1.0 / q;
        m_a1 = 1.0 / (1.0 + g * (g + m_k));
        m_a2 = g * m_a1;
        m_a3 = g * m_a2;
    }
    const double v3 = input - m_state2;
    const double v1 = m_a1 * m_state1 + m_a2 * v3;
    const double v2 = m_state2 + m_a2 * m_state1 + m_a3 * v3;
    m_state1 = 2.0 * v1 - m_state1;
    m_state2 = 2.0 * v2 - m_state2;
    m_low = v2;
    m_band = v1;
    m_high = input - m_k * v1 - v2;
}

double StateVariableFilter::LowPass(double input, double cutoffHz, double q, double sampleRate)
{
    Tick(input, cutoffHz, q, sampleRate);
    return m_low;
}

double StateVariableFilter::HighPass(double input, double cutoffHz, double q, double sampleRate)
{
    Tick(input, cutoffHz, q, sampleRate);
    return m_high;
}

} // namespace sfxgen
