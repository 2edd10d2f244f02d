/*
 * Asks the UI input each frame whether this object's collider was tapped or is held, and keeps the
 * sprite's look in step with the answer. The normal look is taken from the sprite on the first
 * frame and put back at each release.
 */
#include "visual/sprite_button.h"

#include "platform/engine/engine.h"
#include "platform/physics/box_trigger.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_input.h"

namespace snow {

void SpriteButton::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("interactable", interactable);
    r.field("pressedColor", pressedColor);
    r.field("pressedSprite", pressedSprite);
    r.field("onClick", onClick);
    r.field("pressed", m_pressed);
}

void SpriteButton::OnFirstFrame() {
    if (const auto* sprite = Object().GetComponent<SpriteRenderer>()) {
        m_normalColor = sprite->color;
        m_normalSprite = sprite->sprite;
    }
}

void SpriteButton::OnFrame() {
    UiInput& ui = Engine::Get().GetUi();
    const auto* own = Object().GetComponent<BoxTrigger>();
    const bool usable = interactable && own && own->IsEnabled();
    if (usable && ui.TappedCollider() == own) {
        // The normal look returns before the bindings run, and nothing here touches the object
        // after them, whatever they do to it.
        SetPressed(false);
        CallClickBindings(*this, onClick);
        return;
    }
    // Sliding off the collider while still holding drops the pressed look, and sliding back
    // restores it.
    SetPressed(usable && ui.HeldCollider() == own && ui.ColliderAt(ui.PointerPosition()) == own);
}

void SpriteButton::OnDisable() {
    SetPressed(false);
}

void SpriteButton::SetPressed(bool pressed) {
    // The sprite is written only on a change, so colours set elsewhere in between are not
    // overwritten each frame.
    if (pressed == m_pressed) {
        return;
    }
    m_pressed = pressed;
    auto* sprite = Object().GetComponent<SpriteRenderer>();
    if (!sprite) {
        return;
    }
    sprite->color = pressed ? pressedColor : m_normalColor;
    sprite->sprite = pressed && !pressedSprite.IsNone() ? pressedSprite : m_normalSprite;
}

} // namespace snow
