#pragma once

#include <vector>

#include "platform/scene/asset_table.h"
#include "platform/scene/behaviour.h"

namespace snow {

/// Shows the vehicle the player rides, the one the store last saved under "BoatNum", in the image on its object:
/// the title's and the story's vehicle, which the scene draws as the first vehicle until this sets it.
class RiddenVehicle final : public Behaviour {
    SNOW_COMPONENT(RiddenVehicle)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    /// On enable rather than on the first frame: a screen shown by a button is drawn in that same frame, before
    /// its first-frame steps run, and must not show the first vehicle for a frame.
    void OnEnable() override;

    /// One picture per vehicle number; a number without one leaves the scene's picture.
    std::vector<Sprite> pictures;
};

} // namespace snow
