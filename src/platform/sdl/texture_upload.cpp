#include "platform/sdl/texture_upload.h"

#include <SDL.h>

namespace snow {

bool KeepsPixelsInReach(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888 && KeepsPixelsInReach(renderer)) {
        return MakeArgbTexture(renderer, surface);
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, surface);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
}

SDL_Texture* MakeArgbTexture(SDL_Renderer* renderer, const SDL_Surface* surface) {
    // A software renderer keeps a streaming texture's pixels where the game's own blends can read them, at no cost
    // of its own; another renderer would keep a second copy of them in memory.
    const int access = KeepsPixelsInReach(renderer) ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, surface->w, surface->h);
    if (t && SDL_UpdateTexture(t, nullptr, surface->pixels, surface->pitch) != 0) {
        SDL_DestroyTexture(t);
        t = nullptr;
    }
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
}

} // namespace snow
