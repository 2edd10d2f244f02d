/*
 * Translates SDL events into the engine's key and pointer input. Poll first ends the previous
 * focus press, then drains SDL's queue through Handle. Key changes pass through Hold, which keeps
 * a set of holders for each key in m_holders, while the mouse and the one steering finger share
 * PushPointer, which maps window positions to virtual units. Controllers stay open in
 * m_controllers from their attach event until they are removed or this object goes.
 */
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include <algorithm>

#include "platform/diagnostics/log.h"

namespace snow {

namespace {

// The stick counts as pushed past this much of its travel and as centred again below the smaller value, so that
// a stick held near the threshold does not flicker between the two.
constexpr int16_t kStickPush = 16000;
constexpr int16_t kStickRelease = 8000;

// Keycodes follow the keyboard layout, so A and D are the keys that type those letters, wherever
// they sit. Keys without a mapping give nullopt and are ignored by Handle.
std::optional<Key> KeyFor(SDL_Keycode code) {
    switch (code) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return Key::Escape;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_a:
        return Key::A;
    case SDLK_d:
        return Key::D;
    case SDLK_p:
        return Key::P;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Enter;
    case SDLK_F11:
        return Key::F11;
    case SDLK_PAUSE:
        return Key::Pause;
    default:
        return std::nullopt;
    }
}

// A key added here must also be let go in the SDL_CONTROLLERDEVICEREMOVED case, which names the
// four keys one by one; otherwise it would stay held after its controller is unplugged.
std::optional<Key> KeyFor(SDL_GameControllerButton button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return Key::Right;
    case SDL_CONTROLLER_BUTTON_B:
        return Key::Escape;
    case SDL_CONTROLLER_BUTTON_START:
        return Key::P;
    default:
        return std::nullopt;
    }
}

} // namespace

SdlInput::SdlInput(SDL_Window* window) : m_window(window) {}

SdlInput::~SdlInput() {
    // The handles belong to SDL's controller part, so this has to run before that part is shut
    // down.
    for (const Controller& c : m_controllers) {
        SDL_GameControllerClose(c.handle);
    }
}

Letterbox SdlInput::CurrentLetterbox() const {
    // A letterbox that was set wins even when there is a window.
    if (m_fixed) {
        return *m_fixed;
    }
    int w = 0;
    int h = 0;
    if (m_window) {
        // Asked anew for each position, so a resized window needs no handling of its own.
        SDL_GetWindowSize(m_window, &w, &h);
    }
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlInput::Hold(InputState& input, Key key, Source source, bool held) {
    uint8_t& holders = m_holders[static_cast<size_t>(key)];
    const uint8_t before = holders;
    // Each source owns one bit. With Left held by the keyboard (1) and the stick (4) the value is
    // 5; letting go of the keyboard key leaves 4 and reports nothing, and centring the stick gives
    // 0 and releases Left. Setting a bit that is already set changes nothing, so a repeated press
    // is not reported twice.
    holders = held ? static_cast<uint8_t>(holders | source) : static_cast<uint8_t>(holders & ~source);
    if (before == 0 && holders != 0) {
        input.PressKey(key);
    } else if (before != 0 && holders == 0) {
        input.ReleaseKey(key);
    }
}

void SdlInput::PushPointer(InputState& input, PointerEvent::Type type, float windowX, float windowY) {
    input.PushPointer({type, CurrentLetterbox().ToVirtual({windowX, windowY})});
}

// Updates the matching controller's direction, then works out both keys from all controllers,
// since they share the one Stick bit. An id that matches none only does the second part.
void SdlInput::OnStick(InputState& input, int32_t controller, int16_t value) {
    for (Controller& c : m_controllers) {
        if (c.instance != controller) {
            continue;
        }
        // Values between the two thresholds match no branch and keep the old direction: 17000 sets
        // right, falling back to 12000 stays right, and 7000 centres it.
        if (value <= -kStickPush) {
            c.stick = -1;
        } else if (value >= kStickPush) {
            c.stick = 1;
        } else if (value > -kStickRelease && value < kStickRelease) {
            c.stick = 0;
        }
    }
    const bool left = std::any_of(m_controllers.begin(), m_controllers.end(), [](auto& c) { return c.stick < 0; });
    const bool right = std::any_of(m_controllers.begin(), m_controllers.end(), [](auto& c) { return c.stick > 0; });
    // Two sticks pushed opposite ways hold Left and Right at once.
    Hold(input, Key::Left, Stick, left);
    Hold(input, Key::Right, Stick, right);
}

void SdlInput::BeginFrame(InputState& input) {
    if (m_focusPressed) {
        m_focusPressed = false;
        // Clears only the Focus bit, so a Pause key held on the keyboard stays held.
        Hold(input, Key::Pause, Focus, false);
    }
}

bool SdlInput::Poll(InputState& input) {
    BeginFrame(input);
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        // Handle stands before `open` on purpose: the other way round, && would skip it after a
        // quit, and the remaining events would be taken off the queue unread.
        open = Handle(e, input) && open;
    }
    return open;
}

bool SdlInput::Handle(const SDL_Event& e, InputState& input) {
    switch (e.type) {
    case SDL_QUIT:
        return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // A key held down sends further key-down events with a nonzero repeat; only the real press
        // and release count.
        if (e.key.repeat == 0) {
            if (auto key = KeyFor(e.key.keysym.sym)) {
                Hold(input, *key, Keyboard, e.type == SDL_KEYDOWN);
            }
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches come as finger events; SDL's mouse copies of them would press twice.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
            // Remembered so that motion is passed on only while the left button is down, as a
            // drag.
            m_mouseDown = e.type == SDL_MOUSEBUTTONDOWN;
            PushPointer(input, m_mouseDown ? PointerEvent::Type::Down : PointerEvent::Type::Up,
                        static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID && m_mouseDown) {
            PushPointer(input, PointerEvent::Type::Move, static_cast<float>(e.motion.x),
                        static_cast<float>(e.motion.y));
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        // Finger positions are shares of the window; only the first finger down steers the pointer.
        const Letterbox box = CurrentLetterbox();
        int w = 0;
        int h = 0;
        if (m_window) {
            SDL_GetWindowSize(m_window, &w, &h);
        } else {
            // Rebuilds the full width from the drawn area and its two equal side bars: an area 600
            // wide with bars of 100 gives 800, so a finger at 0.5 lands at 400.
            w = static_cast<int>(box.Width() + 2.0f * box.Left());
            h = static_cast<int>(box.Height() + 2.0f * box.Top());
        }
        const float x = e.tfinger.x * static_cast<float>(w);
        const float y = e.tfinger.y * static_cast<float>(h);
        const int64_t finger = e.tfinger.fingerId;
        if (e.type == SDL_FINGERDOWN) {
            // A second finger is ignored while the first is down, and does not take over when that
            // one lifts: only a new touch can become the pointer.
            if (!m_finger) {
                m_finger = finger;
                PushPointer(input, PointerEvent::Type::Down, x, y);
            }
        } else if (m_finger && *m_finger == finger) {
            if (e.type == SDL_FINGERUP) {
                m_finger.reset();
                PushPointer(input, PointerEvent::Type::Up, x, y);
            } else {
                PushPointer(input, PointerEvent::Type::Move, x, y);
            }
        }
        break;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_HIDDEN ||
            e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            // Leaving the game pauses a run, through the key of its pause button. A hidden browser tab may keep
            // its focus, so being hidden counts as leaving too.
            Hold(input, Key::Pause, Focus, true);
            // Minimising can bring several of these events together. The Focus bit is set by the
            // first, so Pause is pressed once, and the next BeginFrame lets it go.
            m_focusPressed = true;
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        Hold(input, Key::Pause, Focus, true);
        m_focusPressed = true;
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // For an added device `which` is an index into SDL's current list, while removal, button
        // and axis events carry the instance id. The id is therefore looked up here and stored for
        // matching later.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            const bool known = std::any_of(m_controllers.begin(), m_controllers.end(),
                                           [id](const Controller& c) { return c.instance == id; });
            if (known) {
                SDL_GameControllerClose(pad); // opened twice: SDL counts it, this undoes the second
            } else {
                m_controllers.push_back({pad, id, 0});
                const char* name = SDL_GameControllerName(pad);
                Log::Info(std::string("game controller attached: ") + (name ? name : "unnamed"));
            }
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = std::find_if(m_controllers.begin(), m_controllers.end(),
                               [&](const Controller& c) { return c.instance == e.cdevice.which; });
        if (it != m_controllers.end()) {
            SDL_GameControllerClose(it->handle);
            m_controllers.erase(it);
            // Whatever it held is let go.
            Hold(input, Key::Left, Pad, false);
            Hold(input, Key::Right, Pad, false);
            Hold(input, Key::Escape, Pad, false);
            Hold(input, Key::P, Pad, false);
            // Runs after the erase, so the removed stick no longer counts. No controller has the
            // id -1, so this only recomputes Left and Right from those that remain.
            OnStick(input, -1, 0);
        }
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (auto key = KeyFor(static_cast<SDL_GameControllerButton>(e.cbutton.button))) {
            Hold(input, *key, Pad, e.type == SDL_CONTROLLERBUTTONDOWN);
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        // Only sideways movement of the left stick is used; other axes, triggers included, are
        // ignored.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
            OnStick(input, e.caxis.which, e.caxis.value);
        }
        break;
    default:
        break;
    }
    return true;
}

} // namespace snow
