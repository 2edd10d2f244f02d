#pragma once

#include "platform/scene/asset_table.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace snow {

class Image;
class Slider;

/// Warns that the happiness meter is running dry: below `below` of its range the bar's fill and the face beside it
/// change to their warning pictures, the bar pulses, and the `warning` clip plays once as the meter crosses the
/// mark. A refill puts everything back, ready to warn again. It only looks at the meter; the drain is the player
/// behaviour's.
class MeterWarning final : public Behaviour {
    SNOW_COMPONENT(MeterWarning)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnEnable() override;
    void OnFrame() override;

    [[nodiscard]] bool Warning() const { return m_low; }

    Ref<Slider> meter;
    Ref<Image> fill;
    Ref<Image> face;
    Sprite lowFill;
    Sprite lowFace;
    /// Share of the meter's range under which it warns.
    float below = 0.25f;
    /// Seconds of one pulse of the bar, on scaled time, so that a paused run holds it.
    float pulseSeconds = 0.6f;
    /// The bar's alpha at the dim end of a pulse.
    float pulseAlpha = 0.45f;
    AudioClip warning;

private:
    void Show(bool low);

    Sprite m_fill;
    Sprite m_face;
    bool m_low = false;
    bool m_taken = false;
};

} // namespace snow
