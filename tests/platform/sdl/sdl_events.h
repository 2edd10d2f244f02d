#pragma once

#include <SDL.h>

#include <memory>

#include <gtest/gtest.h>

#include "platform/sdl/sdl_library.h"

namespace snow::test {

/// SDL's events and controllers on the display-less video driver, for tests that push events and attach virtual
/// game controllers.
class SdlEvents : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Attaches a virtual game controller with every standard button and axis and opens it as m_joystick, through
    /// which a test moves its buttons and sticks. `desc` may bring callbacks (a rumble, say).
    void AttachController(SDL_VirtualJoystickDesc desc = {});

    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void PushKey(SDL_Keycode code, bool down, bool repeat = false);

    std::unique_ptr<SdlLibrary> m_library;
    SDL_Joystick* m_joystick = nullptr;
    int m_virtualIndex = -1;
};

} // namespace snow::test
