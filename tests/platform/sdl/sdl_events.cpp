/*
 * Starts SDL on its dummy video driver before a test and shuts it down afterwards, with an empty
 * event queue at both ends. Between the two, a test can attach one virtual controller or push key
 * events for the input code to poll.
 */
#include "sdl_events.h"

namespace snow::test {

void SdlEvents::SetUp() {
    // Whatever display the machine has, tests see none.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    m_library = std::make_unique<SdlLibrary>(SdlLibrary::Video | SdlLibrary::Controllers);
    ASSERT_TRUE(m_library->Ok()) << m_library->Error();
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void SdlEvents::TearDown() {
    if (m_joystick) {
        // The order matters: the joystick is closed, then its device detached, and the library
        // goes last because those calls still need it.
        SDL_JoystickClose(m_joystick);
    }
    if (m_virtualIndex >= 0) {
        SDL_JoystickDetachVirtual(m_virtualIndex);
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    m_library.reset();
}

void SdlEvents::AttachController(SDL_VirtualJoystickDesc desc) {
    // These four fields replace whatever the caller set; callbacks and userdata pass through
    // untouched.
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    m_virtualIndex = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(m_virtualIndex, 0) << SDL_GetError();
    m_joystick = SDL_JoystickOpen(m_virtualIndex);
    ASSERT_NE(m_joystick, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_IsGameController(m_virtualIndex), SDL_TRUE);
}

void SdlEvents::PushKey(SDL_Keycode code, bool down, bool repeat) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = code;
    Push(e);
}

} // namespace snow::test
