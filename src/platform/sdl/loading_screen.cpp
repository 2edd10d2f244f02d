/*
 * Loads the pictures and then the sounds while a progress bar is redrawn between items. Run drives
 * it: one step callback counts each finished item and, once enough time has passed, polls the
 * input and calls Draw with the share done. A poll that returns false ends the loading and becomes
 * Run's result. Draw keeps no layout between calls: it reads the output size anew and uses plain
 * shapes for a bar sprite that has no texture.
 */
#include "platform/sdl/loading_screen.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/input.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/texture_cache.h"

namespace snow {

namespace {

// Redraws are spaced so that a fast load spends its time loading, not drawing bars.
constexpr Uint64 kRedrawMs = 30;

// Takes a centre and size in virtual units and returns the top left corner and size that SDL
// wants. On a 720 x 1280 output the bar centred at (0, -200), 500 x 44, has its centre at pixel
// (360, 840) and so its corner at (110, 818).
SDL_FRect ToOutput(const Letterbox& box, float cx, float cy, float w, float h) {
    const Vec2 c = box.ToOutput({cx, cy});
    const float s = box.Scale();
    return {c.x - w * s * 0.5f, c.y - h * s * 0.5f, w * s, h * s};
}

} // namespace

LoadingScreen::LoadingScreen(SDL_Renderer* renderer, TextureCache& textures, const AssetTable& assets)
    : m_renderer(renderer), m_textures(textures), m_assets(assets) {}

void LoadingScreen::Draw(float progress) {
    progress = std::clamp(progress, 0.0f, 1.0f);
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
    const Letterbox box(static_cast<float>(outW), static_cast<float>(outH));
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_renderer, 12, 18, 28, 255);
    SDL_RenderClear(m_renderer);
    const SDL_FRect screen = ToOutput(box, 0.0f, 0.0f, Letterbox::kVirtualWidth, Letterbox::kVirtualHeight);
    SDL_SetRenderDrawColor(m_renderer, 217, 237, 255, 255);
    SDL_RenderFillRectF(m_renderer, &screen);

    if (SDL_Texture* logo = m_textures.SpriteTexture(m_assets.FindSprite("title_logo"))) {
        const SDL_FRect r = ToOutput(box, 0.0f, 220.0f, 640.0f, 300.0f);
        // The alpha set on a texture stays with it between draws, so it is put back to opaque
        // here.
        SDL_SetTextureAlphaMod(logo, 255);
        SDL_RenderCopyF(m_renderer, logo, nullptr, &r);
    }
    SDL_Texture* frame = m_textures.SpriteTexture(m_assets.FindSprite("loading_frame"));
    SDL_Texture* fill = m_textures.SpriteTexture(m_assets.FindSprite("loading_fill"));
    const SDL_FRect bar = ToOutput(box, 0.0f, -200.0f, 500.0f, 44.0f);
    const SDL_FRect inner = ToOutput(box, 0.0f, -200.0f, 480.0f, 28.0f);
    if (frame) {
        SDL_RenderCopyF(m_renderer, frame, nullptr, &bar);
    } else {
        SDL_SetRenderDrawColor(m_renderer, 30, 58, 86, 255);
        SDL_RenderFillRectF(m_renderer, &bar);
    }
    SDL_FRect filled = inner;
    filled.w = inner.w * progress;
    if (fill) {
        int tw = 0;
        int th = 0;
        SDL_QueryTexture(fill, nullptr, nullptr, &tw, &th);
        // The source is cut by the same share as the target, so the picture is uncovered from the
        // left instead of squeezed. At 0.25 a texture 200 wide gives its first 50 columns to 120
        // of the 480 units. One column is the least, so a tiny progress never asks for an empty
        // source.
        const SDL_Rect src{0, 0, std::max(1, static_cast<int>(std::lround(static_cast<float>(tw) * progress))), th};
        if (progress > 0.0f) {
            SDL_RenderCopyF(m_renderer, fill, &src, &filled);
        }
    } else {
        SDL_SetRenderDrawColor(m_renderer, 120, 200, 255, 255);
        SDL_RenderFillRectF(m_renderer, &filled);
    }
    SDL_RenderPresent(m_renderer);
    ++m_frames;
}

bool LoadingScreen::Run(SdlAudio* audio, SdlInput& input, const std::vector<Sprite>& sprites) {
    // Loading-time clicks and keys mean nothing to the game; they go nowhere.
    InputState scratch;
    const Uint64 start = SDL_GetTicks64();
    const size_t clips = audio ? m_assets.Clips().size() : 0;
    const auto total = static_cast<float>(std::max<size_t>(1, sprites.size() + clips));
    // The bar's own pictures come first, so that it looks like itself from the first frame.
    for (const char* name : {"loading_frame", "loading_fill", "title_logo"}) {
        m_textures.LoadSprite(m_assets.FindSprite(name));
    }
    Draw(0.0f);
    Uint64 lastDraw = SDL_GetTicks64();
    size_t done = 0;
    // False means the player closed the window, and both loading loops stop on it. Polling is tied
    // to the redraw, so a close is noticed only between items and no sooner than 30 ms after the
    // last one.
    auto step = [&]() {
        ++done;
        const Uint64 now = SDL_GetTicks64();
        if (now - lastDraw >= kRedrawMs) {
            lastDraw = now;
            if (!input.Poll(scratch)) {
                return false;
            }
            scratch.EndFrame();
            Draw(static_cast<float>(done) / total);
        }
        return true;
    };
    if (!m_textures.LoadSprites(sprites, [&](size_t) { return step(); })) {
        return false;
    }
    const Uint64 spritesDone = SDL_GetTicks64();
    for (size_t i = 0; i < clips; ++i) {
        audio->LoadClip(AudioClip{static_cast<int32_t>(i)});
        if (!step()) {
            return false;
        }
    }
    const Uint64 clipsDone = SDL_GetTicks64();
    // Reached only when nothing was cut short; a cancelled load leaves the summary as it was.
    m_summary = "loaded " + std::to_string(sprites.size()) + " pictures in " + std::to_string(spritesDone - start) +
                " ms and " + std::to_string(clips) + " sounds in " + std::to_string(clipsDone - spritesDone) + " ms";
    Draw(1.0f);
    // Asks once more, because the last items may have finished within the redraw interval and so
    // without a poll.
    return input.Poll(scratch);
}

} // namespace snow
