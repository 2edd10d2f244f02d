/*
 * Feeds SDL events and virtual controller states to SdlInput and checks what arrives in
 * InputState. A test queues its events, then NextFrame ends the previous frame and polls, so
 * presses and releases are judged frame by frame. Keyboard, pad buttons, left stick and window
 * events end up as the same game keys, while mouse and finger events become pointer events in
 * virtual units. The order of queueing, polling and checking matters, since nothing reaches
 * InputState before the poll.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sdl/sdl_input.h"
#include "sdl_events.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

using snow::test::PrintTo; // the cases print by their names

/// Keys pressed in this frame.
std::vector<Key> Pressed(const InputState& input) {
    // Walks the whole key range in enum order. Comparing the result with a one-element list
    // therefore also proves that no other key was pressed in that frame.
    std::vector<Key> keys;
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        if (input.KeyDown(static_cast<Key>(k))) {
            keys.push_back(static_cast<Key>(k));
        }
    }
    return keys;
}

/// Polls the input as a frame of the windowed loop does, after ending the previous frame.
void NextFrame(SdlInput& sdl, InputState& input, bool expectOpen = true) {
    input.EndFrame();
    EXPECT_EQ(sdl.Poll(input), expectOpen);
}

// One SDL key code and the game key it must press. Codes may share a game key, as Escape and the
// Android back key do.
struct KeyCase {
    const char* name;
    SDL_Keycode code;
    Key key;
};

class SdlKeyboard : public SdlEvents, public testing::WithParamInterface<KeyCase> {};

// Three frames: a press, a repeat while held, and a release. The key counts as pressed in the
// first frame alone.
TEST_P(SdlKeyboard, PressesAndReleasesTheGameKey) {
    const KeyCase& c = GetParam();
    SdlInput sdl(nullptr);
    InputState input;
    PushKey(c.code, true);
    NextFrame(sdl, input);
    EXPECT_EQ(Pressed(input), std::vector<Key>{c.key});
    EXPECT_TRUE(input.KeyHeld(c.key));
    PushKey(c.code, true, true);
    NextFrame(sdl, input);
    EXPECT_TRUE(Pressed(input).empty()) << "a held key's repeats are not new presses";
    PushKey(c.code, false);
    NextFrame(sdl, input);
    EXPECT_TRUE(input.KeyUp(c.key));
    EXPECT_FALSE(input.KeyHeld(c.key));
}

INSTANTIATE_TEST_SUITE_P(
    , SdlKeyboard,
    testing::Values(KeyCase{"Escape", SDLK_ESCAPE, Key::Escape}, KeyCase{"AndroidBack", SDLK_AC_BACK, Key::Escape},
                    KeyCase{"Space", SDLK_SPACE, Key::Space}, KeyCase{"LeftArrow", SDLK_LEFT, Key::Left},
                    KeyCase{"RightArrow", SDLK_RIGHT, Key::Right}, KeyCase{"A", SDLK_a, Key::A},
                    KeyCase{"D", SDLK_d, Key::D}, KeyCase{"P", SDLK_p, Key::P},
                    KeyCase{"Pause", SDLK_PAUSE, Key::Pause}, KeyCase{"Return", SDLK_RETURN, Key::Enter},
                    KeyCase{"KeypadEnter", SDLK_KP_ENTER, Key::Enter}, KeyCase{"F11", SDLK_F11, Key::F11}),
    CaseName{});

// Up is left out although Left and Right are mapped, so its press must vanish just like that of an
// ordinary letter.
TEST_F(SdlEvents, OtherKeysMeanNothing) {
    SdlInput sdl(nullptr);
    InputState input;
    PushKey(SDLK_q, true);
    PushKey(SDLK_UP, true);
    NextFrame(sdl, input);
    EXPECT_TRUE(Pressed(input).empty());
}

// One controller button and the game key it must press.
struct PadCase {
    const char* name;
    SDL_GameControllerButton button;
    Key key;
};

class SdlControllerButtons : public SdlEvents, public testing::WithParamInterface<PadCase> {};

// Press the same keys as the keyboard.
TEST_P(SdlControllerButtons, PressTheKeyboardsKeys) {
    const PadCase& c = GetParam();
    SdlInput sdl(nullptr);
    InputState input;
    AttachController();
    // This frame lets the input open the pad before a button moves; the count below stops the test
    // if that failed.
    NextFrame(sdl, input);
    ASSERT_EQ(sdl.ControllerCount(), 1u) << "opened as it was attached";
    SDL_JoystickSetVirtualButton(m_joystick, c.button, SDL_PRESSED);
    NextFrame(sdl, input);
    EXPECT_EQ(Pressed(input), std::vector<Key>{c.key});
    SDL_JoystickSetVirtualButton(m_joystick, c.button, SDL_RELEASED);
    NextFrame(sdl, input);
    EXPECT_TRUE(input.KeyUp(c.key));
}

INSTANTIATE_TEST_SUITE_P(, SdlControllerButtons,
                         testing::Values(PadCase{"DpadLeft", SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left},
                                         PadCase{"DpadRight", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right},
                                         PadCase{"B", SDL_CONTROLLER_BUTTON_B, Key::Escape},
                                         PadCase{"Start", SDL_CONTROLLER_BUTTON_START, Key::P}),
                         CaseName{});

// The left stick steers with room between push and release.
TEST_F(SdlEvents, TheLeftStickSteers) {
    SdlInput sdl(nullptr);
    InputState input;
    AttachController();
    NextFrame(sdl, input);
    // The axis runs from -32768 to 32767, so this is about 92% of full travel and the -12000 below
    // about 37%. The first must press and the second must still hold, so the release point lies
    // nearer the centre than the press point.
    SDL_JoystickSetVirtualAxis(m_joystick, SDL_CONTROLLER_AXIS_LEFTX, -30000);
    NextFrame(sdl, input);
    EXPECT_EQ(Pressed(input), std::vector<Key>{Key::Left});
    SDL_JoystickSetVirtualAxis(m_joystick, SDL_CONTROLLER_AXIS_LEFTX, -12000);
    NextFrame(sdl, input);
    EXPECT_TRUE(input.KeyHeld(Key::Left)) << "easing off a little is still a push";
    SDL_JoystickSetVirtualAxis(m_joystick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    NextFrame(sdl, input);
    EXPECT_TRUE(input.KeyUp(Key::Left));
    // The other sign steers the other way. The key list must hold Right alone, since Left was let
    // go a frame earlier.
    SDL_JoystickSetVirtualAxis(m_joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    NextFrame(sdl, input);
    EXPECT_EQ(Pressed(input), std::vector<Key>{Key::Right});
}

// A key held by keyboard and pad is released when both let go.
TEST_F(SdlEvents, AKeyHeldTwiceNeedsBothReleases) {
    SdlInput sdl(nullptr);
    InputState input;
    AttachController();
    NextFrame(sdl, input);
    PushKey(SDLK_LEFT, true);
    SDL_JoystickSetVirtualButton(m_joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
    NextFrame(sdl, input);
    EXPECT_EQ(Pressed(input), std::vector<Key>{Key::Left}) << "one press, however many hold it";
    // The keyboard lets go while the pad still holds, so the key must stay down and report no
    // release until the pad's button is up too.
    PushKey(SDLK_LEFT, false);
    NextFrame(sdl, input);
    EXPECT_FALSE(input.KeyUp(Key::Left));
    EXPECT_TRUE(input.KeyHeld(Key::Left));
    SDL_JoystickSetVirtualButton(m_joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_RELEASED);
    NextFrame(sdl, input);
    EXPECT_TRUE(input.KeyUp(Key::Left));
}

// A window event that takes the player away and its counterpart on return. The inner braces in the
// cases below fill the NamedCase base.
struct LeavingCase : NamedCase {
    SDL_WindowEventID leave;
    SDL_WindowEventID back;
};

class SdlLeavingTheGame : public SdlEvents, public testing::WithParamInterface<LeavingCase> {};

// A browser tab that is hidden reports its window hidden, which may come without a focus change.
TEST_P(SdlLeavingTheGame, PressesPauseForOneFrame) {
    SdlInput sdl(nullptr);
    InputState input;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = GetParam().leave;
    Push(e);
    NextFrame(sdl, input);
    EXPECT_EQ(Pressed(input), std::vector<Key>{Key::Pause});
    // No event is queued for this frame: the poll itself must release Pause, or it would stay held
    // while the player is away.
    NextFrame(sdl, input);
    EXPECT_TRUE(input.KeyUp(Key::Pause));
    EXPECT_FALSE(input.KeyHeld(Key::Pause));
    e.window.event = GetParam().back;
    Push(e);
    NextFrame(sdl, input);
    EXPECT_TRUE(Pressed(input).empty()) << "coming back presses nothing";
}

INSTANTIATE_TEST_SUITE_P(Events, SdlLeavingTheGame,
                         testing::Values(LeavingCase{{"FocusLost"}, SDL_WINDOWEVENT_FOCUS_LOST,
                                                     SDL_WINDOWEVENT_FOCUS_GAINED},
                                         LeavingCase{{"Hidden"}, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
                                         LeavingCase{{"Minimized"}, SDL_WINDOWEVENT_MINIMIZED,
                                                     SDL_WINDOWEVENT_RESTORED}),
                         CaseName());

// Poll returns false after a quit request, which is how the caller learns that its loop should
// end.
TEST_F(SdlEvents, AQuitRequestEndsThePolling) {
    SdlInput sdl(nullptr);
    InputState input;
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
    NextFrame(sdl, input, false);
}

// Compares with a small tolerance because positions go through floating-point scaling.
void ExpectPointer(const PointerEvent& e, PointerEvent::Type type, Vec2 at) {
    EXPECT_EQ(e.type, type);
    EXPECT_NEAR(e.position.x, at.x, 1e-3f);
    EXPECT_NEAR(e.position.y, at.y, 1e-3f);
}

// At half size the output's centre (180, 320) is (0, 0), its top left pixel is (-360, 640) and its
// bottom right (360, -640), as virtual y grows upwards. Five events go in and three come out: the
// motion before the press and the right button are dropped.
TEST_F(SdlEvents, MousePressesMovesAndReleasesAreInVirtualUnits) {
    SdlInput sdl(nullptr);
    sdl.SetLetterbox(Letterbox(360.0f, 640.0f)); // half size
    InputState input;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 10;
    e.motion.y = 10;
    Push(e); // no button held: nothing for the game
    // SDL_Event is a union, so it is cleared before it changes type; otherwise bytes of the last
    // event would be read as fields of the next.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 180;
    e.button.y = 320;
    Push(e);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 0;
    e.motion.y = 0;
    Push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 360;
    e.button.y = 640;
    Push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    Push(e);
    NextFrame(sdl, input);
    const auto& events = input.PointerEvents();
    ASSERT_EQ(events.size(), 3u);
    ExpectPointer(events[0], PointerEvent::Type::Down, {0, 0});
    ExpectPointer(events[1], PointerEvent::Type::Move, {-360, 640});
    ExpectPointer(events[2], PointerEvent::Type::Up, {360, -640});
}

// The first finger is the pointer and its mouse copies are ignored.
TEST_F(SdlEvents, TheFirstFingerIsThePointer) {
    SdlInput sdl(nullptr);
    sdl.SetLetterbox(Letterbox(720.0f, 1280.0f));
    InputState input;
    SDL_Event e{};
    // Finger positions are fractions of the output: (0.5, 0.25) of 720 x 1280 is pixel (360, 320),
    // which is (0, 320) in virtual units.
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    Push(e);
    SDL_Event copy{};
    copy.type = SDL_MOUSEBUTTONDOWN;
    copy.button.which = SDL_TOUCH_MOUSEID;
    copy.button.button = SDL_BUTTON_LEFT;
    Push(copy);
    e.tfinger.fingerId = 8; // a second finger meanwhile
    e.tfinger.x = 0.0f;
    Push(e);
    // The event still carries finger 8, whose release must not end the press that finger 7 began.
    e.type = SDL_FINGERUP;
    Push(e);
    e.tfinger.fingerId = 7;
    e.tfinger.x = 1.0f;
    e.tfinger.y = 1.0f;
    Push(e);
    NextFrame(sdl, input);
    const auto& events = input.PointerEvents();
    ASSERT_EQ(events.size(), 2u);
    ExpectPointer(events[0], PointerEvent::Type::Down, {0, 320});
    ExpectPointer(events[1], PointerEvent::Type::Up, {360, -640});
}

} // namespace
} // namespace snow::test
