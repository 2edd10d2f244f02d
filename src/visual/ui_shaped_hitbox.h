#pragma once

#include "platform/scene/behaviour.h"

namespace snow {

/// Makes the image on its object take pointer hits only where its picture is visible (alpha at least 0.1).
class UIShapedHitbox final : public Behaviour {
    SNOW_COMPONENT(UIShapedHitbox)
public:
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnFirstFrame() override;
};

} // namespace snow
