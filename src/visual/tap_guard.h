#pragma once

#include "platform/scene/behaviour.h"

namespace snow {

/// Keeps the button on its object from taking taps until the object has been shown for `delay` seconds of real
/// time, so that a tap meant for what was under the player's finger a moment ago does not land on it.
class TapGuard final : public Behaviour {
    SNOW_COMPONENT(TapGuard)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnEnable() override;
    void OnFrame() override;

    float delay = 1.0f;

private:
    float m_shownFor = 0.0f;
};

} // namespace snow
