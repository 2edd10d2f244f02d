#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/sdl/letterbox.h"
#include "platform/ui/input.h"

struct SDL_Window;
struct _SDL_GameController;
union SDL_Event;

namespace snow {

/// Turns SDL's events into the engine's input: mouse and touch become pointer events in virtual units, keys,
/// game controller buttons and the left stick become the game's keys, and leaving the window (its focus lost, or
/// the window hidden or minimised) presses Pause (which pauses a run) for one frame. Controllers are opened as they
/// are attached.
class SdlInput {
public:
    /// Pointer positions are mapped through the letterbox of `window`'s size; without a window, through the one
    /// given to SetLetterbox.
    explicit SdlInput(SDL_Window* window);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    /// Feeds every pending event into `input`; false once the player has asked to close the game.
    bool Poll(InputState& input);
    /// Feeds one event; false for a request to close.
    bool Handle(const SDL_Event& event, InputState& input);
    /// Ends what lasts only one frame (the focus press); Poll does it first.
    void BeginFrame(InputState& input);

    void SetLetterbox(const Letterbox& letterbox) { m_fixed = letterbox; }
    [[nodiscard]] size_t ControllerCount() const { return m_controllers.size(); }

private:
    /// Who holds a key: a key may be held through several at once and is released when none holds it.
    enum Source : uint8_t { Keyboard = 1, Pad = 2, Stick = 4, Focus = 8 };
    void Hold(InputState& input, Key key, Source source, bool held);
    [[nodiscard]] Letterbox CurrentLetterbox() const;
    void OnStick(InputState& input, int32_t controller, int16_t value);
    void PushPointer(InputState& input, PointerEvent::Type type, float windowX, float windowY);

    SDL_Window* m_window;
    std::optional<Letterbox> m_fixed;
    std::array<uint8_t, static_cast<size_t>(Key::Count)> m_holders{};
    struct Controller {
        _SDL_GameController* handle = nullptr;
        int32_t instance = -1;
        int8_t stick = 0; ///< -1 held left, 1 held right, 0 centred
    };
    std::vector<Controller> m_controllers;
    bool m_focusPressed = false;
    bool m_mouseDown = false;
    std::optional<int64_t> m_finger; ///< the one finger that acts as the pointer
};

} // namespace snow
