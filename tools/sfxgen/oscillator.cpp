#include "oscillator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sfxgen {

namespace {

// Smooths a unit step at phase 0 over one sample on each side.
double StepCorrection(double t, double dt)
{
    if (dt <= 0.0) {
        return 0.0;
    }
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Wrap(double t)
{
    return t - std::floor(t);
}

} // namespace

Oscillator::Oscillator(Wave wave, double duty) : m_wave(wave), m_duty(duty) {}

double Oscillator::Next(double freqHz, double phaseOffset, double sampleRate)
{
    const double dt = std::min(std::abs(freqHz) / sampleRate, 0.5);
    const double t = Wrap(m_phase + phaseOffset);
    double value = 0.0;
    switch (m_wave) {
    case Wave::Sine:
    case Wave::Noise:
        value = std::sin(2.0 * std::numbers::pi * t);
        break;
    case Wave::Triangle:
        // Starts at zero and rises, like the sine, so notes begin without a jump.
        if (t < 0.25) {
            value = 4.0 * t;
        } else if (t < 0.75) {
            value = 2.0 - 4.0 * t;
        } else {
            value = 4.0 * t - 4.0;
        }
        break;
    case Wave::Saw: {
        // Shifted half a cycle so that it also starts at zero; the jump sits at t = 0.5.
        const double s = Wrap(t + 0.5);
        value = 2.0 * s - 1.0 - StepCorrection(s, dt);
        break;
    }
    case Wave::Square:
        value = (t < m_duty ? 1.0 : -1.0) + StepCorrection(t, dt) - StepCorrection(Wrap(t - m_duty), dt);
        break;
    }
    m_phase = Wrap(m_phase + freqHz / sampleRate);
    return value;
}

} // namespace sfxgen
