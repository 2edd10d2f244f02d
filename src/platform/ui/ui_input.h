#pragma once

#include <vector>

#include "platform/scene/ref.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/input.h"
#include "platform/ui/sprite_pixels.h"

namespace snow {

class BoxTrigger;
class Button;
class Camera;
class Graphic;
class SceneHost;
class SceneObject;

/// Pointer hit testing and button dispatch. A press picks the topmost raycast target under the pointer; the button
/// on it (or on its nearest ancestor) is pressed, and a release over the same button clicks it. Targets without a
/// button block what lies below them.
///
/// A press also takes the 2D collider (box trigger) under the pointer, unless a raycast target outside the
/// collider's own object is drawn over it there; the collider stays held until the pointer is released, which is how
/// objects are dragged. Once a held pointer has moved further than a tap would, a button pressed inside the held
/// collider's object is let go without a click: dragging a row of buttons does not press one.
class UiInput {
public:
    explicit UiInput(SceneHost& host);

    /// The first active, enabled camera of the scene, or none; remembered until it stops being one.
    [[nodiscard]] Camera* MainCamera();
    void SetSpritePixels(const SpritePixels* pixels) { m_pixels = pixels; }
    [[nodiscard]] const SpritePixels* GetSpritePixels() const { return m_pixels; }

    void AddButton(Button* button) { m_buttons.push_back(button); }
    void AddCollider(BoxTrigger* collider) { m_colliders.push_back(collider); }
    void Flush();
    /// Handles this frame's pointer events and button keys; a key that clicks a button is taken by it.
    void Process(InputState& input);

    /// The topmost raycast target at a point (virtual screen units), or none.
    [[nodiscard]] Graphic* HitTest(Vec2 point);
    /// The clickable button that a press at this point would press, or none.
    [[nodiscard]] Button* ButtonAt(Vec2 point);
    /// Whether input meant for the object gets to it: false while a raycast target outside the object lies over
    /// its centre, as a popup's full-screen backdrop lies over the screen below. What lies inside the object (its
    /// own panels) does not cover it.
    [[nodiscard]] bool Reaches(const SceneObject& object);
    /// The collider that a press at this point would take, or none.
    [[nodiscard]] BoxTrigger* ColliderAt(Vec2 point);

    /// The collider that the pointer was pressed on and still holds, or none once released or gone.
    [[nodiscard]] BoxTrigger* HeldCollider() const;
    [[nodiscard]] bool PointerHeld() const { return m_pointerHeld; }
    /// The collider that a release of this frame let go while the pointer was still over it (a tap on it), or none.
    [[nodiscard]] BoxTrigger* TappedCollider() const;
    /// The pointer's last known place, in virtual screen units.
    [[nodiscard]] Vec2 PointerPosition() const { return m_pointerPosition; }
    /// The pointer's last known place in the units an object's position is in (through the camera unless the object
    /// is on a screen-space canvas).
    [[nodiscard]] Vec2 PointerInSpaceOf(const SceneObject& object);
    /// Where a UI object's position is on the screen now, in virtual screen units.
    [[nodiscard]] Vec2 ScreenPointOf(const SceneObject& object);

private:
    /// The draw list index of the topmost raycast target at a point, or the list's size for none.
    size_t HitIndex(Vec2 point);
    /// The clickable button on the target at draw list index `hit` or its nearest ancestor, or none.
    [[nodiscard]] Button* ButtonOver(size_t hit);
    /// Whether the target at draw list index `hit` lies over `object` for the pointer.
    [[nodiscard]] bool Covers(size_t hit, const SceneObject& object) const;

    SceneHost& m_host;
    const SpritePixels* m_pixels = nullptr;
    Ref<Camera> m_mainCamera;
    std::vector<Button*> m_buttons;
    struct KeyClick {
        Button* button;
        Key key;
        size_t depth; ///< one more than the draw list index of what a tap on its centre hits; 0: it is covered
        bool wins;    ///< the topmost of the buttons pressed by this key
    };
    std::vector<KeyClick> m_keyClicks;
    std::vector<BoxTrigger*> m_colliders;
    std::vector<DrawItem> m_drawList;
    Ref<Button> m_pressed;
    Ref<BoxTrigger> m_held;
    Ref<BoxTrigger> m_tapped;
    Vec2 m_pressPosition;
    Vec2 m_pointerPosition;
    bool m_pointerHeld = false;
    bool m_dragging = false;
};

} // namespace snow
