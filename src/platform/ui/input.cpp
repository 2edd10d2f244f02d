/*
 * Turns key events into flags for one frame (down, up, taken) and a held state that lasts across
 * frames until the release.
 */
#include "platform/ui/input.h"

namespace snow {

const EnumInfo& EnumTraits<Key>::Info() {
    // Must keep the order of the enumerators before Count.
    static constexpr std::array<std::string_view, 10> names{"Escape", "Space", "Left",  "Right", "A",
                                                            "D",      "P",     "Enter", "F11",   "Pause"};
    static const EnumInfo info{"Key", names};
    return info;
}

void InputState::PressKey(Key key) {
    // Repeated presses of a held key give no second down.
    if (!m_held[Index(key)]) {
        m_down[Index(key)] = true;
    }
    m_held[Index(key)] = true;
}

void InputState::ReleaseKey(Key key) {
    if (m_held[Index(key)]) {
        m_up[Index(key)] = true;
    }
    m_held[Index(key)] = false;
}

void InputState::EndFrame() {
    m_down.fill(false);
    m_up.fill(false);
    m_taken.fill(false);
    m_pointer.clear();
}

} // namespace snow
