#pragma once

#include "platform/scene/behaviour.h"
#include "platform/scene/math_types.h"
#include "platform/scene/ref.h"

namespace snow {

class SpriteRenderer;

/// Sizes the sprite renderer on its object to a size in pixels, at 100 pixels per world unit.
class CustomSprite final : public Behaviour {
    SNOW_COMPONENT(CustomSprite)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnFirstFrame() override;
    void OnFrame() override;

    /// Records the sprite's own pixel size in `width`, `height` and `customPixelVector`, and shows it at that size.
    void PixelPerfect();
    /// Shows the sprite `customPixelVector` pixels wide and high.
    void CustomPixel();

    float width = 0.0f;
    float height = 0.0f;
    Vec2 customPixelVector;

private:
    /// Takes the renderer if not yet taken and refreshes the sprite's own pixel size; false when it has none, since
    /// a scale divided by a zero size would be infinite.
    bool Refresh();

    float pixel_per_unit = 100.0f;
    Ref<SpriteRenderer> _sp;
    float s_width = 0.0f;
    float s_height = 0.0f;
};

} // namespace snow
