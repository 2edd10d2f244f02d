#pragma once

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace snow {

/// Whether the renderer's streaming textures keep their pixels where the game's own blends read them, at no cost
/// (a software renderer's do; another's keep a second copy).
bool KeepsPixelsInReach(SDL_Renderer* renderer);
/// A texture of a surface in the renderer's chosen layout, blended and smoothly scaled when drawn.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface);
/// A texture of a raster's pixels, which are in ARGB8888 order whatever the surface's format says;
/// streaming where `KeepsPixelsInReach`.
SDL_Texture* MakeArgbTexture(SDL_Renderer* renderer, const SDL_Surface* surface);

} // namespace snow
