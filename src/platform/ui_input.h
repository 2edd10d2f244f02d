#pragma once

#include <vector>

#include "platform/draw_list.h"
#include "platform/input.h"
#include "platform/ref.h"

namespace snow {

class Button;
class Engine;
class Graphic;

/// Pointer hit testing and button dispatch. A press picks the topmost raycast target under the pointer; the button
/// on it (or on its nearest ancestor) is pressed, and a release over the same button clicks it. Targets without a
/// button block what lies below them.
class UiInput {
public:
    explicit UiInput(Engine& engine);

    void AddButton(Button* button) { m_buttons.push_back(button); }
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

private:
    Engine& m_engine;
    std::vector<Button*> m_buttons;
    struct KeyClick {
        Button* button;
        Key key;
    };
    std::vector<KeyClick> m_keyClicks;
    std::vector<DrawItem> m_drawList;
    Ref<Button> m_pressed;
};

} // namespace snow
