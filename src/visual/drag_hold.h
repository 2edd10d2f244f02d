#pragma once

#include "platform/scene/behaviour.h"

namespace snow {

/// Makes the `UIDragObject` on its object keep hold where the pointer took it, instead of jumping its centre to
/// the pointer: at each new press on the object's collider it sets the drag's offset to the object's place minus
/// the pointer's. Place it before the `UIDragObject`, so it runs first in the frame of the press.
class DragHold final : public Behaviour {
    SNOW_COMPONENT(DragHold)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnFrame() override;

private:
    bool m_holding = false;
};

} // namespace snow
