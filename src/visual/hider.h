#pragma once

#include "platform/scene/behaviour.h"

namespace snow {

/// Lets a button show or hide a panel without the screen owning that operation: bind a click to `Hide` or `Show`
/// of the Hider on the panel itself.
class Hider final : public Behaviour {
    SNOW_COMPONENT(Hider)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }

    void Hide();
    void Show();
};

} // namespace snow
