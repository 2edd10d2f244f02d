// The yardstick for the game's run frame: a bare SDL2 loop that draws a picture of a run's weight and nothing else
// (no scene, no layout, no caching beyond what any SDL program would keep): four full-screen layers, 45
// alpha-blended sprites and two texts that change every frame, on SDL's software renderer with framebuffer
// acceleration off, vsync off. It prints a report in the same words as the game's --fps-report.
//
// Usage: snowlane_bare_loop [WIDTHxHEIGHT] [FRAMES]   (default 720x1280, 600)
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Fractional milliseconds from a to b, so the earlier time goes first.
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

/// A texture of w x h painted by `paint(x, y)` -> ARGB.
template <class Paint>
SDL_Texture* MakeTexture(SDL_Renderer* r, int w, int h, Paint paint) {
    // ARGB8888 is a packed 32-bit format, so each pixel can be stored as one Uint32 exactly as
    // Argb builds it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The pitch is in bytes and may include row padding, so the row step comes from it and
            // not from w.
            px[y * (s->pitch / 4) + x] = paint(x, y);
        }
    }
    // The texture gets its own copy of the pixels, which is why the surface can be freed here; the
    // caller destroys the texture.
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(s);
    return t;
}

// Channels must be 0 to 255: nothing is masked, so a larger value would spill into its neighbour.
// Argb(255, 120, 170, 230) gives 0xFF78AAE6.
Uint32 Argb(int a, int r, int g, int b) {
    return static_cast<Uint32>(a) << 24 | static_cast<Uint32>(r) << 16 | static_cast<Uint32>(g) << 8 |
           static_cast<Uint32>(b);
}

} // namespace

int main(int argc, char** argv) {
    const Clock::time_point start = Clock::now();
    int w = 720;
    int h = 1280;
    int frames = 600;
    // Both numbers must parse: "720" alone matches one and ends with exit code 2.
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &w, &h) != 2) {
        std::fprintf(stderr, "bare_loop: the size is WIDTHxHEIGHT, not '%s'\n", argv[1]);
        return 2;
    }
    if (argc > 2) {
        // atoi gives 0 for text that is no number; at least one measured frame keeps the average
        // and the percentile index below valid.
        frames = std::max(1, std::atoi(argv[2]));
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "bare_loop: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    // Sizes scale with the height from a 1280 base: 40 points there, 20 at a height of 640.
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 40 * h / 1280);
    // A window that failed to open is caught here too, since r is then null.
    if (!r || !font) {
        std::fprintf(stderr, "bare_loop: %s\n", SDL_GetError());
        return 1;
    }
    // Made at the size they are drawn, as a careful SDL program would.
    SDL_Texture* sky = MakeTexture(r, w, h, [&](int, int y) { return Argb(255, 120, 170, 230 - 100 * y / h); });
    // The ridge waves between 0.50 and 0.60 of the height; above it the pixels are transparent, so
    // the sky shows through.
    SDL_Texture* hills = MakeTexture(r, w, h, [&](int x, int y) {
        const double top = h * (0.55 + 0.05 * std::sin(x * 0.01));
        return y > top ? Argb(255, 235, 240, 250) : Argb(0, 0, 0, 0);
    });
    SDL_Texture* clouds = MakeTexture(r, w, h, [&](int x, int y) {
        const double v = std::sin(x * 0.02) * std::sin(y * 0.015);
        return v > 0.6 ? Argb(180, 255, 255, 255) : Argb(0, 0, 0, 0);
    });
    // Each third of the width starts with a 4-pixel line, and the middle one is filled a little
    // more opaquely: at 720 wide, lane 1 is x 240 to 479.
    SDL_Texture* road = MakeTexture(r, w, h, [&](int x, int) {
        const int lane = x * 3 / w;
        return (x % (w / 3)) < 4 ? Argb(200, 90, 110, 140) : Argb(lane == 1 ? 60 : 40, 200, 210, 230);
    });
    const int sprite = 96 * h / 1280;
    SDL_Texture* ball = MakeTexture(r, sprite, sprite, [&](int x, int y) {
        const double dx = x - sprite / 2.0;
        const double dy = y - sprite / 2.0;
        const double d = std::sqrt(dx * dx + dy * dy) / (sprite / 2.0);
        // Opaque out to three quarters of the radius, then fading linearly to nothing at the rim:
        // d = 0.875 gives alpha 127.
        const int a = d >= 1.0 ? 0 : static_cast<int>(255 * std::min(1.0, (1.0 - d) * 4.0));
        return Argb(a, 220, 80, 60);
    });
    // Back to front, the order in which they are blended.
    SDL_Texture* layers[] = {sky, hills, clouds, road};

    std::vector<double> frameMs;
    double firstMs = -1.0;
    char text[64];
    const SDL_Color white{255, 255, 255, 255};
    // One pass more than asked for: frame 0 is timed from the program's start and kept out of the
    // averages.
    for (int f = 0; f <= frames; ++f) {
        const Clock::time_point t0 = Clock::now();
        SDL_Event e;
        // Events are drained and dropped, so only the frame count ends the loop.
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (SDL_Texture* layer : layers) {
            SDL_RenderCopy(r, layer, nullptr, nullptr);
        }
        for (int i = 0; i < 45; ++i) {
            // Wrapping over w + sprite and shifting back by sprite lets a ball leave one edge
            // fully before it reappears beyond the other. At 720 wide with a 96-pixel sprite, x
            // runs from -96 to 719.
            const int x = (i * 157 + f * 3) % (w + sprite) - sprite;
            const int y = (i * 263 + f * (2 + i % 4)) % (h + sprite) - sprite;
            const SDL_Rect dst{x, y, sprite, sprite};
            SDL_RenderCopy(r, ball, nullptr, &dst);
        }
        for (int i = 0; i < 2; ++i) {
            std::snprintf(text, sizeof text, i == 0 ? "Score %d" : "%d m", i == 0 ? f * 10 : f / 3);
            // The text is rendered, uploaded and destroyed anew in every frame, so its whole cost
            // is in the measured time.
            SDL_Surface* s = TTF_RenderUTF8_Blended(font, text, white);
            SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
            const SDL_Rect dst{20, 20 + i * s->h, s->w, s->h};
            SDL_RenderCopy(r, t, nullptr, &dst);
            SDL_DestroyTexture(t);
            SDL_FreeSurface(s);
        }
        SDL_RenderPresent(r);
        const Clock::time_point t1 = Clock::now();
        if (f == 0) {
            firstMs = Ms(start, t1);
        } else {
            frameMs.push_back(Ms(t0, t1));
        }
    }
    // The percentile is read by position, which needs ascending order: of 600 frames it is the one
    // at index 594.
    std::sort(frameMs.begin(), frameMs.end());
    double total = 0.0;
    for (double v : frameMs) {
        total += v;
    }
    const size_t n = frameMs.size();
    // The first frame already holds the whole picture, so its time serves as both first_present_ms
    // and title_ms.
    std::printf("fps-report: renderer=software pacing=none frames=%zu first_present_ms=%.1f title_ms=%.1f "
                "run_frames=%zu run_avg_ms=%.3f run_p99_ms=%.3f\n",
                n, firstMs, firstMs, n, total / static_cast<double>(n),
                frameMs[std::min(n - 1, static_cast<size_t>(0.99 * static_cast<double>(n)))]);
    // Textures go before their renderer, the renderer before its window, and the font before
    // TTF_Quit.
    for (SDL_Texture* t : layers) {
        SDL_DestroyTexture(t);
    }
    SDL_DestroyTexture(ball);
    TTF_CloseFont(font);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
