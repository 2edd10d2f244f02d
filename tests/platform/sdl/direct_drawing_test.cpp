// The game's own pixel rows stand in for SDL's blitters on the software renderer's hot draws (a picture blended by
// its alpha, faded, copied; a translucent rectangle), so they must give SDL's pixels exactly: the vector rows the
// portable ones, both what SDL's software renderer draws for the same calls, and whole frames of the game alike.

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sdl/pixel_blend.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/surface_draw.h"
#include "support/rendered_game.h"

namespace snow::test {
namespace {

// Pixels with every alpha (0 and 255 most often, as in sprites), random colours.
std::vector<uint32_t> SomePixels(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t alpha = random() % 256;
        if (i % 5 == 0) {
            alpha = 0;
        } else if (i % 5 == 1) {
            alpha = 255;
        }
        out[i] = (alpha << 24) | (random() & 0xffffffu);
    }
    return out;
}

enum class Row : uint8_t { Over, Faded, Fill };

struct RowCase {
    const char* name;
    Row row;
    uint8_t alpha;   ///< the fade, or the fill colour's alpha
    int count;       ///< not a multiple of four, so that the tail is covered too
};

class PixelBlendRows : public ::testing::TestWithParam<std::tuple<RowCase, bool>> {
protected:
    void TearDown() override { pixel_blend::AllowAvx2(true); }
};

// With and without AVX2 (where the processor has none, both are SSE2's).
TEST_P(PixelBlendRows, VectorsGiveThePortableRows) {
    const auto& [c, avx2] = GetParam();
    pixel_blend::AllowAvx2(avx2);
    const std::vector<uint32_t> src = SomePixels(static_cast<size_t>(c.count), 1);
    std::vector<uint32_t> fast = SomePixels(static_cast<size_t>(c.count), 2);
    std::vector<uint32_t> plain = fast;
    const uint32_t fill = (uint32_t{c.alpha} << 24) | 0x3c9f11u;
    switch (c.row) {
    case Row::Over:
        pixel_blend::Over(src.data(), fast.data(), c.count);
        pixel_blend::OverPortable(src.data(), plain.data(), c.count);
        break;
    case Row::Faded:
        pixel_blend::OverFaded(src.data(), fast.data(), c.count, c.alpha);
        pixel_blend::OverFadedPortable(src.data(), plain.data(), c.count, c.alpha);
        break;
    case Row::Fill:
        pixel_blend::FillOver(fast.data(), c.count, fill);
        pixel_blend::FillOverPortable(plain.data(), c.count, fill);
        break;
    }
    size_t differing = 0;
    for (size_t i = 0; i < fast.size(); ++i) {
        differing += fast[i] != plain[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, PixelBlendRows,
                         ::testing::Combine(::testing::Values(RowCase{"Over", Row::Over, 255, 65539},
                                                              RowCase{"FadedBy1", Row::Faded, 1, 65543},
                                                              RowCase{"FadedBy128", Row::Faded, 128, 4099},
                                                              RowCase{"FadedBy254", Row::Faded, 254, 4101},
                                                              RowCase{"FillAt1", Row::Fill, 1, 4099},
                                                              RowCase{"FillAt77", Row::Fill, 77, 4102},
                                                              RowCase{"FillAt254", Row::Fill, 254, 4097}),
                                            ::testing::Bool()),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).name) +
                                    (std::get<1>(param.param) ? "Avx2" : "Sse2");
                         });

// One draw as the renderer makes it (the calls of its draw operations), carried out by SDL's software renderer and
// by the game's own rows on the same starting pixels.
struct DrawCase {
    const char* name;
    bool fill;
    float x;
    float y;
    float w; ///< of a fill; a picture is drawn at its own size
    float h;
    uint8_t alpha;
    bool blend;
};

constexpr int kTargetW = 96;
constexpr int kTargetH = 64;
constexpr int kPictureW = 37;
constexpr int kPictureH = 23;

class DirectDrawing : public ::testing::TestWithParam<std::tuple<DrawCase, uint32_t>> {};

TEST_P(DirectDrawing, GivesSdlsPixels) {
    const auto& [c, format] = GetParam();
    SDL_Surface* bySdl = SDL_CreateRGBSurfaceWithFormat(0, kTargetW, kTargetH, 32, format);
    SDL_Surface* byRows = SDL_CreateRGBSurfaceWithFormat(0, kTargetW, kTargetH, 32, format);
    ASSERT_TRUE(bySdl && byRows);
    const std::vector<uint32_t> start = SomePixels(static_cast<size_t>(kTargetW) * kTargetH, 7);
    for (SDL_Surface* s : {bySdl, byRows}) {
        for (int y = 0; y < kTargetH; ++y) {
            SDL_memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, start.data() + y * kTargetW, kTargetW * 4);
        }
    }
    std::vector<uint32_t> picture = SomePixels(static_cast<size_t>(kPictureW) * kPictureH, 9);
    if (!c.blend) {
        for (uint32_t& p : picture) {
            p |= 0xff000000u; // only an opaque picture is copied unblended
        }
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(bySdl);
    ASSERT_NE(renderer, nullptr);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                             kPictureW, kPictureH);
    ASSERT_NE(texture, nullptr);
    SDL_UpdateTexture(texture, nullptr, picture.data(), kPictureW * 4);
    const SDL_Rect clip{3, 2, kTargetW - 9, kTargetH - 5};
    SDL_RenderSetClipRect(renderer, &clip);
    constexpr uint8_t kR = 201, kG = 17, kB = 90;
    if (c.fill) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, kR, kG, kB, c.alpha);
        const SDL_FRect rect{c.x, c.y, c.w, c.h};
        SDL_RenderFillRectF(renderer, &rect);
    } else {
        SDL_SetTextureAlphaMod(texture, c.alpha);
        SDL_SetTextureBlendMode(texture, c.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        const SDL_FRect dst{c.x, c.y, static_cast<float>(kPictureW), static_cast<float>(kPictureH)};
        const SDL_FPoint pivot{dst.w * 0.5f, dst.h * 0.5f};
        SDL_RenderCopyExF(renderer, texture, nullptr, &dst, 0.0, &pivot, SDL_FLIP_NONE);
    }
    SDL_RenderFlush(renderer);

    const PixelRows target{static_cast<uint8_t*>(byRows->pixels), byRows->pitch, kTargetW, kTargetH};
    const PixelBox box{clip.x, clip.y, clip.w, clip.h};
    const int x = static_cast<int>(c.x);
    const int y = static_cast<int>(c.y);
    if (c.fill) {
        // SDL fills a rectangle at least a pixel wide and high.
        FillRect(target, {x, y, std::max(1, static_cast<int>(c.w)), std::max(1, static_cast<int>(c.h))}, box,
                 (uint32_t{c.alpha} << 24) | (uint32_t{kR} << 16) | (uint32_t{kG} << 8) | kB);
    } else {
        const PixelRows src{reinterpret_cast<uint8_t*>(picture.data()), kPictureW * 4, kPictureW, kPictureH};
        const PictureMix mix = !c.blend ? PictureMix::Copy : c.alpha == 255 ? PictureMix::Over : PictureMix::Faded;
        DrawPicture(src, kPictureW, kPictureH, target, x, y, box, mix, c.alpha);
    }
    // A surface without alpha leaves its top byte undefined: only the colours count there.
    const uint32_t mask = format == SDL_PIXELFORMAT_ARGB8888 ? 0xffffffffu : 0x00ffffffu;
    size_t differing = 0;
    size_t changed = 0;
    for (int row = 0; row < kTargetH; ++row) {
        const auto* a = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(bySdl->pixels) + row * bySdl->pitch);
        const auto* b = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(byRows->pixels) + row * byRows->pitch);
        for (int col = 0; col < kTargetW; ++col) {
            differing += (a[col] & mask) != (b[col] & mask) ? 1 : 0;
            changed += (a[col] & mask) != (start[static_cast<size_t>(row) * kTargetW + col] & mask) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0u);
    if (c.alpha > 0) {
        EXPECT_GT(changed, 0u) << "the draw lands on the target";
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(bySdl);
    SDL_FreeSurface(byRows);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, DirectDrawing,
    ::testing::Combine(
        ::testing::Values(DrawCase{"Over", false, 20.0f, 10.0f, 0, 0, 255, true},
                          DrawCase{"OverAtFractions", false, 20.7f, 10.4f, 0, 0, 255, true},
                          DrawCase{"OverPastTheTopLeft", false, -11.6f, -7.3f, 0, 0, 255, true},
                          DrawCase{"OverPastTheBottomRight", false, 80.2f, 50.9f, 0, 0, 255, true},
                          DrawCase{"FadedBy1", false, 5.0f, 30.5f, 0, 0, 1, true},
                          DrawCase{"FadedBy130", false, -3.5f, 4.0f, 0, 0, 130, true},
                          DrawCase{"FadedBy254", false, 60.0f, 1.0f, 0, 0, 254, true},
                          DrawCase{"Copy", false, 33.3f, -4.8f, 0, 0, 255, false},
                          DrawCase{"FillTranslucent", true, 10.6f, 5.2f, 50.7f, 30.9f, 120, true},
                          DrawCase{"FillFaint", true, -20.0f, -20.0f, 200.0f, 200.0f, 1, true},
                          DrawCase{"FillOpaque", true, 40.0f, 40.5f, 70.0f, 70.0f, 255, true},
                          DrawCase{"FillClear", true, 0.0f, 0.0f, 96.0f, 64.0f, 0, true},
                          DrawCase{"FillUnderAPixel", true, 12.4f, 12.4f, 0.5f, 9.0f, 200, true}),
        ::testing::Values(uint32_t{SDL_PIXELFORMAT_ARGB8888}, uint32_t{SDL_PIXELFORMAT_RGB888})),
    [](const auto& param) {
        return std::string(std::get<0>(param.param).name) +
               (std::get<1>(param.param) == SDL_PIXELFORMAT_ARGB8888 ? "OnArgb" : "OnRgb");
    });

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = a.size() == b.size() ? 0 : a.size() + b.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        n += a[i] != b[i] ? 1 : 0;
    }
    return n;
}

// Whole frames: the title as it fades in, a run (its sprites, texts and the two translucent rectangles) and the
// pause panel over it, each drawn with the game's rows and again with SDL's alone.
TEST(DirectDrawingFrames, AreSdlsFrames) {
    RenderedGame g(/*autoplay=*/true, /*online=*/true);
    ASSERT_TRUE(g.Ready());
    SdlRenderer& renderer = g.Pictures().Renderer();
    size_t direct = 0;
    const auto compare = [&](const char* what) {
        g.Redraw();
        direct += renderer.DirectOps();
        const std::vector<uint32_t> ours = g.Screen();
        renderer.SetDrawDirectly(false);
        g.Redraw();
        EXPECT_EQ(renderer.DirectOps(), 0u);
        EXPECT_EQ(Differing(ours, g.Screen()), 0u) << what;
        renderer.SetDrawDirectly(true);
    };
    for (int frame = 0; frame < 3; ++frame) {
        g.Session().Frame(1.0f / 60.0f);
        compare("title");
    }
    ASSERT_TRUE(g.Session().Call("MenuManager", "PushMenu", "MainMenuScene", true));
    g.Session().RunSeconds(6.0);
    for (int frame = 0; frame < 4; ++frame) {
        g.Session().RunSeconds(0.25);
        compare("run");
    }
    ASSERT_TRUE(g.Session().Click("Root/RunScreen/HUD/PauseButton"));
    for (int frame = 0; frame < 3; ++frame) {
        g.Session().Frame(1.0f / 60.0f);
        compare("pause");
    }
    EXPECT_GT(direct, 20u) << "the game's rows drew most of these frames";
}

} // namespace
} // namespace snow::test
