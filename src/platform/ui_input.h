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
    /// Handles this frame's pointer events and button keys.
    void Process(const InputState& input);

    /// The topmost raycast target at a point (virtual screen units), or none.
    [[nodiscard]] Graphic* HitTest(Vec2 point);
    /// The clickable button that a press at this point would press, or none.
    [[nodiscard]] Button* ButtonAt(Vec2 point);

private:
    Engine& m_engine;
    std::vector<Button*> m_buttons;
    std::vector<Button*> m_keyClicks;
    std::vector<DrawItem> m_drawList;
    Ref<Button> m_pressed;
};

} // namespace snow
