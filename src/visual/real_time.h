#pragma once

#include "platform/scene/behaviour.h"

namespace snow {

/// Time that the pause does not stop: what tweens on real time and the pause panel itself run on.
class RealTime final : public Behaviour {
    SNOW_COMPONENT(RealTime)
public:
    [[nodiscard]] bool WantsContacts() const override { return false; }
    /// Seconds since the start, whatever the time scale.
    [[nodiscard]] static double time();
    /// The last frame's length in seconds, whatever the time scale.
    [[nodiscard]] static float deltaTime();
};

} // namespace snow
