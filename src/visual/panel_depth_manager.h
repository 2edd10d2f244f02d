#pragma once

#include "platform/scene/behaviour.h"

namespace snow {

/// Raises, once on its first frame, the sorting order of every sprite renderer and every canvas on its object and
/// below it (inactive ones too) by its offsets, counted in hundreds when `inHundreds` is set.
class PanelDepthManager final : public Behaviour {
    SNOW_COMPONENT(PanelDepthManager)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnFirstFrame() override;

    int32_t Sprite_Depth_Offset = 0;
    int32_t Canvas_Depth_Offset = 0;
    bool inHundreds = false;
};

} // namespace snow
