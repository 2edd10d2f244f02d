// The cost of a pixel of the software renderer's hot draws, in ns a pixel: a 256 x 256 picture (a sprite-like disc,
// clear around, opaque inside, a soft edge; or, for `/1`, every pixel translucent) blended unscaled onto a 32-bit RGB
// target, by SDL's software renderer and by the game's own rows, against a plain copy of the same pixels; the
// same for a translucent rectangle.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/sdl/pixel_blend.h"
#include "platform/sdl/surface_draw.h"

namespace snow {
namespace {

constexpr int kSide = 256;

std::vector<uint32_t> Picture(bool allTranslucent) {
    std::mt19937 random(5);
    std::vector<uint32_t> out(static_cast<size_t>(kSide) * kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            uint32_t alpha = 1 + static_cast<uint32_t>(random() % 254);
            if (!allTranslucent) {
                // A sprite: a disc, clear around, opaque inside, with a soft edge four pixels wide.
                const float dx = static_cast<float>(x - kSide / 2);
                const float dy = static_cast<float>(y - kSide / 2);
                const float edge = static_cast<float>(kSide) * 0.45f - std::sqrt(dx * dx + dy * dy);
                alpha = edge <= 0.0f ? 0u : edge >= 4.0f ? 255u : static_cast<uint32_t>(edge * 63.0f);
            }
            out[static_cast<size_t>(y) * kSide + static_cast<size_t>(x)] =
                (alpha << 24) | (static_cast<uint32_t>(random()) & 0xffffffu);
        }
    }
    return out;
}

void PerPixel(benchmark::State& state, int pixelsPerIteration) {
    state.counters["ns_per_pixel"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * pixelsPerIteration,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// What the draw does: 0 our rows blend, 1 SDL's renderer blends, 2 a plain copy of the rows; 3 our translucent fill,
// 4 SDL's. `faded` also fades the picture.
void Run(benchmark::State& state, int what, bool faded) {
    const bool translucent = state.range(0) == 1;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kSide, kSide);
    std::vector<uint32_t> picture = Picture(translucent);
    SDL_UpdateTexture(texture, nullptr, picture.data(), kSide * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(texture, faded ? 160 : 255);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 20, 30, 40, 110);
    const PixelRows src{reinterpret_cast<uint8_t*>(picture.data()), kSide * 4, kSide, kSide};
    const PixelRows dst{static_cast<uint8_t*>(target->pixels), target->pitch, kSide, kSide};
    const PixelBox all{0, 0, kSide, kSide};
    const SDL_FRect at{0.0f, 0.0f, static_cast<float>(kSide), static_cast<float>(kSide)};
    const SDL_FPoint pivot{kSide * 0.5f, kSide * 0.5f};
    for ([[maybe_unused]] auto _ : state) {
        switch (what) {
        case 0:
            DrawPicture(src, kSide, kSide, dst, 0, 0, all, faded ? PictureMix::Faded : PictureMix::Over, 160);
            break;
        case 1:
            SDL_RenderCopyExF(renderer, texture, nullptr, &at, 0.0, &pivot, SDL_FLIP_NONE);
            SDL_RenderFlush(renderer);
            break;
        case 2:
            DrawPicture(src, kSide, kSide, dst, 0, 0, all, PictureMix::Copy);
            break;
        case 3:
            FillRect(dst, all, all, 0x6e141e28u);
            break;
        default:
            SDL_RenderFillRectF(renderer, &at);
            SDL_RenderFlush(renderer);
            break;
        }
        benchmark::DoNotOptimize(target->pixels);
        benchmark::ClobberMemory();
    }
    PerPixel(state, kSide * kSide);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

void BM_BlendOurs(benchmark::State& state) { Run(state, 0, false); }
void BM_BlendSdl(benchmark::State& state) { Run(state, 1, false); }
// Ours kept to SSE2, as on a processor without AVX2.
void BM_BlendOursSse2(benchmark::State& state) {
    pixel_blend::AllowAvx2(false);
    Run(state, 0, false);
    pixel_blend::AllowAvx2(true);
}
void BM_BlendFadedOurs(benchmark::State& state) { Run(state, 0, true); }
void BM_BlendFadedSdl(benchmark::State& state) { Run(state, 1, true); }
void BM_PlainCopy(benchmark::State& state) { Run(state, 2, false); }
void BM_FillOurs(benchmark::State& state) { Run(state, 3, false); }
void BM_FillSdl(benchmark::State& state) { Run(state, 4, false); }

BENCHMARK(BM_BlendOurs)->Arg(0)->Arg(1);
BENCHMARK(BM_BlendSdl)->Arg(0)->Arg(1);
BENCHMARK(BM_BlendOursSse2)->Arg(0)->Arg(1);
BENCHMARK(BM_BlendFadedOurs)->Arg(0);
BENCHMARK(BM_BlendFadedSdl)->Arg(0);
BENCHMARK(BM_PlainCopy)->Arg(0);
BENCHMARK(BM_FillOurs)->Arg(0);
BENCHMARK(BM_FillSdl)->Arg(0);

} // namespace
} // namespace snow
