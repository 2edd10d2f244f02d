// Rasterises the SVG icon into a square PNG of one size, for the icon theme's fixed-size folders, with the same
// SVG loader the game draws its sprites with.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ICON.svg OUT.png SIZE\n", argv[0]);
        return 2;
    }
    const int size = std::atoi(argv[3]);
    if (size <= 0 || size > 1024) {
        std::fprintf(stderr, "%s: the size must be 1 to 1024 pixels, not '%s'\n", argv[0], argv[3]);
        return 2;
    }
    SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
    SDL_Surface* picture = in ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
    if (in) {
        SDL_RWclose(in);
    }
    if (!picture) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], SDL_GetError());
        return 1;
    }
    const bool saved = IMG_SavePNG(picture, argv[2]) == 0;
    if (!saved) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[2], SDL_GetError());
    }
    SDL_FreeSurface(picture);
    return saved ? 0 : 1;
}
