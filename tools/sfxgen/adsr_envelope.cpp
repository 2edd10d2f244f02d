#include "adsr_envelope.h"

#include <algorithm>

namespace sfxgen {

namespace {

// Falls fast at first and flattens out, close to how struck things die away, but reaches zero exactly.
double Fall(double x)
{
    const double r = 1.0 - std::clamp(x, 0.0, 1.0);
    return r * r * r;
}

} // namespace

AdsrEnvelope::AdsrEnvelope(const Envelope& shape, double gateSeconds)
    : m_shape(shape), m_gate(gateSeconds), m_release(std::max(shape.release, kMinRelease))
{
}

double AdsrEnvelope::HeldLevel(double t) const
{
    if (t < m_shape.attack) {
        return t / m_shape.attack;
    }
    t -= m_shape.attack;
    if (t < m_shape.decay) {
        return m_shape.sustain + (1.0 - m_shape.sustain) * Fall(t / m_shape.decay);
    }
    return m_shape.sustain;
}

double AdsrEnvelope::LevelAt(double t) const
{
    if (t < 0.0) {
        return 0.0;
    }
    if (t < m_gate) {
        return HeldLevel(t);
    }
    return HeldLevel(m_gate) * Fall((t - m_gate) / m_release);
}

} // namespace sfxgen
