#pragma once

#include "platform/scene/behaviour.h"
#include "platform/scene/math_types.h"

namespace snow {

/// Puts its object at `position` (local, or in its space's world when `local` is off) each time it is shown, so
/// that a run, whose screen is shown anew, starts with the object where the scene wants it.
class StartPosition final : public Behaviour {
    SNOW_COMPONENT(StartPosition)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnEnable() override { Apply(); }

    void Apply();

    Vec3 position;
    bool local = true;
};

} // namespace snow
