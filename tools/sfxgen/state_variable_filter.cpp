#include "state_variable_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sfxgen {

void StateVariableFilter::Tick(double input, double cutoffHz, double q, double sampleRate)
{
    const double fc = std::clamp(cutoffHz, 1.0, sampleRate * 0.49);
    const double g = std::tan(std::numbers::pi * fc / sampleRate);
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = input - m_state2;
    const double v1 = a1 * m_state1 + a2 * v3;
    const double v2 = m_state2 + a2 * m_state1 + a3 * v3;
    m_state1 = 2.0 * v1 - m_state1;
    m_state2 = 2.0 * v2 - m_state2;
    m_low = v2;
    m_band = v1;
    m_high = input - k * v1 - v2;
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
