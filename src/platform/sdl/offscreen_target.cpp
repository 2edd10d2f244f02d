/*
 * Pairs a 32-bit surface in memory with an SDL software renderer drawing into it, and reads single
 * pixels back.
 */
#include "platform/sdl/offscreen_target.h"

#include <SDL.h>

namespace snow {

OffscreenTarget::OffscreenTarget(int width, int height) : m_width(width), m_height(height) {
    m_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!m_surface) {
        m_error = std::string("cannot make an offscreen picture: ") + SDL_GetError();
        return;
    }
    m_renderer = SDL_CreateSoftwareRenderer(m_surface);
    if (!m_renderer) {
        m_error = std::string("cannot make the offscreen renderer: ") + SDL_GetError();
    }
}

OffscreenTarget::~OffscreenTarget() {
    // The renderer draws into the surface, so it goes first; either may be null after a failed
    // constructor.
    if (m_renderer) {
        SDL_DestroyRenderer(m_renderer);
    }
    if (m_surface) {
        SDL_FreeSurface(m_surface);
    }
}

uint32_t OffscreenTarget::PixelAt(int x, int y) const {
    if (!m_renderer || x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return 0;
    }
    SDL_RenderFlush(m_renderer);
    // Rows lie pitch bytes apart, which may be more than width * 4. With a pitch of 2880, pixel
    // (2, 1) starts at byte 2888.
    const auto* row = static_cast<const Uint8*>(m_surface->pixels) + static_cast<ptrdiff_t>(y) * m_surface->pitch;
    Uint32 pixel = 0;
    SDL_memcpy(&pixel, row + static_cast<ptrdiff_t>(x) * 4, sizeof pixel);
    return pixel;
}

} // namespace snow
