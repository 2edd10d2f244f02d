#pragma once

#include "recipe.h"

namespace sfxgen {

// Loudness over the life of one note, as a pure function of time so that any sample can be asked for directly.
class AdsrEnvelope {
public:
    AdsrEnvelope(const Envelope& shape, double gateSeconds);

    double LevelAt(double seconds) const;
    double EndTime() const { return m_gate + m_release; }

    // Notes that stop dead click; this is the shortest fade we allow at the end of one.
    static constexpr double kMinRelease = 0.002;

private:
    double HeldLevel(double seconds) const;

    Envelope m_shape;
    double m_gate;
    double m_release;
};

} // namespace sfxgen
