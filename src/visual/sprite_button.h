#pragma once

#include <vector>

#include "platform/scene/asset_table.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/math_types.h"
#include "platform/scene/reflect.h"

namespace snow {

/// A button made of a sprite renderer and a 2D collider on one object: while the pointer holds it and stays over
/// it the sprite shows `pressedColor` (and `pressedSprite` when set); a release over it calls `onClick` as a UI
/// button would.
class SpriteButton final : public Behaviour {
    SNOW_COMPONENT(SpriteButton)
public:
    void reflect(Reflector& r) override;
    [[nodiscard]] bool WantsContacts() const override { return false; }
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisable() override;

    [[nodiscard]] bool IsPressed() const { return m_pressed; }

    bool interactable = true;
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Sprite pressedSprite;
    std::vector<ClickBinding> onClick;

private:
    void SetPressed(bool pressed);

    Color m_normalColor;
    Sprite m_normalSprite;
    bool m_pressed = false;
};

} // namespace snow
