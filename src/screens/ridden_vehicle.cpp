/*
 * Looks up the saved vehicle number each time the object is enabled and puts the matching sprite
 * in its image; a missing image or picture is logged and changes nothing.
 */
#include "screens/ridden_vehicle.h"

#include <string>

#include "core/preference_keys.h"
#include "platform/diagnostics/log.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"

namespace snow {

void RiddenVehicle::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("pictures", pictures);
}

void RiddenVehicle::OnEnable() {
    const int32_t ridden = Prefs::GetInt(pref::kBoatNum);
    Image* image = Object().GetComponent<Image>();
    if (!image) {
        Log::Error("RiddenVehicle on " + Object().Path() + ": no image to show the vehicle in");
        return;
    }
    // Valid numbers run from 0 to the list's size minus one: with three pictures, 3 is refused.
    if (ridden < 0 || static_cast<size_t>(ridden) >= pictures.size()) {
        Log::Warning("RiddenVehicle on " + Object().Path() + ": no picture for vehicle " + std::to_string(ridden));
        return;
    }
    image->sprite = pictures[static_cast<size_t>(ridden)];
}

} // namespace snow
