#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/scene/math_types.h"
#include "platform/scene/reflect.h"

namespace snow {

/// The keys the game and its buttons react to. Controllers and focus changes are mapped onto these by backends.
/// `Pause` is what the window losing focus presses: it pauses a run and, unlike P, never resumes one.
enum class Key : int32_t { Escape, Space, Left, Right, A, D, P, Enter, F11, Pause, Count };

template <> struct EnumTraits<Key> { static const EnumInfo& Info(); };

struct PointerEvent {
    enum class Type { Down, Up, Move };
    Type type = Type::Down;
    Vec2 position; ///< virtual screen units, origin at the centre, y up
};

/// Key and pointer state of the current frame. Backends and the script runner feed events before a frame; the
/// engine clears the per-frame flags after it.
class InputState {
public:
    InputState() { m_pointer.reserve(16); }

    void PressKey(Key key);
    void ReleaseKey(Key key);
    void PushPointer(PointerEvent event) { m_pointer.push_back(event); }

    [[nodiscard]] bool KeyDown(Key key) const { return m_down[Index(key)]; }
    [[nodiscard]] bool KeyUp(Key key) const { return m_up[Index(key)]; }
    [[nodiscard]] bool KeyHeld(Key key) const { return m_held[Index(key)]; }
    [[nodiscard]] const std::vector<PointerEvent>& PointerEvents() const { return m_pointer; }
    /// A press of this frame goes to one receiver: the first that takes it (a button, a screen's back key).
    [[nodiscard]] bool KeyTaken(Key key) const { return m_taken[Index(key)]; }
    void TakeKey(Key key) { m_taken[Index(key)] = true; }

    void EndFrame();

private:
    static size_t Index(Key key) { return static_cast<size_t>(key); }
    static constexpr size_t kCount = static_cast<size_t>(Key::Count);
    std::array<bool, kCount> m_down{};
    std::array<bool, kCount> m_up{};
    std::array<bool, kCount> m_held{};
    std::array<bool, kCount> m_taken{};
    std::vector<PointerEvent> m_pointer;
};

} // namespace snow
