#include "platform/sdl/sdl_library.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace snow {

namespace {
// Libraries alive; the last one to go shuts SDL down entirely, which also frees its hints and joystick lists.
int g_alive = 0;

uint32_t SubsystemFlags(uint32_t part) {
    switch (part) {
    case SdlLibrary::Video:
        return SDL_INIT_VIDEO;
    case SdlLibrary::Audio:
        return SDL_INIT_AUDIO;
    case SdlLibrary::Controllers:
        return SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC;
    default:
        return 0;
    }
}
} // namespace

SdlLibrary::SdlLibrary(uint32_t parts) {
    // SDL turns Ctrl+C into a quit event; without a window nobody reads events, so Ctrl+C must stay a signal.
    if ((parts & Video) == 0) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    }
    ++g_alive;
    if (SDL_Init(0) != 0) {
        m_error = std::string("SDL: ") + SDL_GetError();
        return;
    }
    for (uint32_t part : {Video, Controllers, Audio}) {
        if ((parts & part) == 0) {
            continue;
        }
        if (SDL_InitSubSystem(SubsystemFlags(part)) != 0) {
            // A machine without sound still plays; without a display or controllers support it does not.
            if (part != Audio && m_error.empty()) {
                m_error = std::string("SDL: ") + SDL_GetError();
            }
            continue;
        }
        m_up |= part;
    }
    if (TTF_Init() != 0) {
        if (m_error.empty()) {
            m_error = std::string("SDL_ttf: ") + TTF_GetError();
        }
    } else {
        m_fonts = true;
    }
}

SdlLibrary::~SdlLibrary() {
    if (m_fonts) {
        TTF_Quit();
    }
    for (uint32_t part : {Audio, Controllers, Video}) {
        if ((m_up & part) != 0) {
            SDL_QuitSubSystem(SubsystemFlags(part));
        }
    }
    if (--g_alive == 0) {
        SDL_Quit();
    }
}

} // namespace snow
