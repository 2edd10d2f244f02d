/*
 * Carries out a single prepared draw operation by the cheapest route that accepts it. Execute
 * first offers the operation to DrawDirectly, which writes pixels straight into the output
 * surface, then a copy to StretchThroughScratch, and last leaves it to SDL's own calls. A route
 * that returns false has drawn nothing, so the next one can start afresh. The direct route
 * bypasses SDL's queue, so it has to flush that queue before writing.
 */
#include "platform/sdl/sdl_renderer.h"

// One draw operation carried out on the renderer.

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/surface_draw.h"

namespace snow {

namespace {

// The pixels of a picture the game's own rows can read: an ARGB streaming texture, which a software renderer keeps
// in memory in reach (locking one only points at them).
bool PixelsOf(SDL_Texture* texture, PixelRows& rows) {
    Uint32 format = 0;
    int access = 0;
    // The query writes the size into rows even when the picture is then refused, so rows counts
    // only after a true result.
    if (SDL_QueryTexture(texture, &format, &access, &rows.w, &rows.h) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
        access != SDL_TEXTUREACCESS_STREAMING) {
        return false;
    }
    void* pixels = nullptr;
    if (SDL_LockTexture(texture, nullptr, &pixels, &rows.pitch) != 0) {
        return false;
    }
    SDL_UnlockTexture(texture);
    rows.pixels = static_cast<uint8_t*>(pixels);
    return true;
}

} // namespace

// Finds the surface our own rows may write to, or null when SDL must do the drawing. A set
// m_outputSurface takes precedence over the window's surface.
SDL_Surface* SdlRenderer::DirectTarget() const {
    if (!m_direct || !m_software) {
        return nullptr;
    }
    SDL_Surface* surface = nullptr;
    if (m_outputSurface) {
        surface = m_outputSurface();
    } else if (SDL_Window* window = SDL_RenderGetWindow(m_renderer)) {
        surface = SDL_GetWindowSurface(window);
    }
    // Both accepted formats hold red, green and blue at the same bits of a four-byte pixel; they
    // differ only in whether the top byte is alpha.
    if (!surface || SDL_MUSTLOCK(surface) || surface->format->BytesPerPixel != 4 ||
        (surface->format->format != SDL_PIXELFORMAT_ARGB8888 && surface->format->format != SDL_PIXELFORMAT_RGB888)) {
        return nullptr;
    }
    // Only where the renderer draws one to one into that same surface.
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(m_renderer, &viewport);
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    SDL_RenderGetScale(m_renderer, &scaleX, &scaleY);
    // With an offset or a scale, SDL would put position (10, 10) somewhere other than the
    // surface's pixel (10, 10), and the two ways of drawing would disagree.
    if (surface->w != outW || surface->h != outH || viewport.x != 0 || viewport.y != 0 || scaleX != 1.0f ||
        scaleY != 1.0f) {
        return nullptr;
    }
    return surface;
}

bool SdlRenderer::DrawDirectly(const DrawOp& op) {
    if (!m_directTarget || op.kind == DrawOp::Kind::TurnedFill || SDL_GetRenderTarget(m_renderer) != nullptr) {
        return false;
    }
    // Where SDL would draw it: each number of the rectangle cut to a whole one; a rectangle filled at least a pixel
    // wide and high.
    PixelBox at{static_cast<int>(op.x), static_cast<int>(op.y), static_cast<int>(op.w), static_cast<int>(op.h)};
    if (op.kind == DrawOp::Kind::Fill) {
        at.w = std::max(at.w, 1);
        at.h = std::max(at.h, 1);
    }
    PixelRows picture;
    PictureMix mix = PictureMix::Over;
    if (op.kind == DrawOp::Kind::Copy) {
        // Rows are copied one to one with at most a fade, so a turn, flip, colour tint or stretch
        // is refused. The cut size is what counts: a width of 64.7 becomes 64 and matches a srcW
        // of 64.
        if (op.angle != 0.0 || op.flip != 0 || op.r != 255 || op.g != 255 || op.b != 255 || at.w != op.srcW ||
            at.h != op.srcH || (!op.blend && op.a != 255) || !PixelsOf(op.texture, picture)) {
            return false;
        }
        mix = !op.blend ? PictureMix::Copy : op.a == 255 ? PictureMix::Over : PictureMix::Faded;
    } else {
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        if (SDL_GetRenderDrawBlendMode(m_renderer, &mode) != 0 || mode != SDL_BLENDMODE_BLEND) {
            return false;
        }
    }
    // What SDL has queued lands first.
    SDL_RenderFlush(m_renderer);
    // SDL may batch its draws; without the flush, an earlier one could land later, on top of these
    // pixels.
    SDL_Surface* surface = m_directTarget;
    const PixelRows output{static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h};
    PixelBox clip{0, 0, surface->w, surface->h};
    if (SDL_RenderIsClipEnabled(m_renderer) == SDL_TRUE) {
        SDL_Rect rect{};
        SDL_RenderGetClipRect(m_renderer, &rect);
        clip = {rect.x, rect.y, rect.w, rect.h};
    }
    if (op.kind == DrawOp::Kind::Copy) {
        DrawPicture(picture, op.srcW, op.srcH, output, at.x, at.y, clip, mix, op.a);
    } else {
        // Packed with alpha in the top byte: a 128, r 255, g 0, b 16 gives 0x80FF0010.
        const uint32_t argb = (uint32_t{op.a} << 24) | (uint32_t{op.r} << 16) | (uint32_t{op.g} << 8) | op.b;
        FillRect(output, at, clip, argb);
    }
    ++m_directOps;
    return true;
}

// Stretches into m_scratch, then blends that one to one onto the current target. Each refusal
// comes before the texture's tint and blend mode are touched, so what Execute set still holds for
// its own draw.
bool SdlRenderer::StretchThroughScratch(const DrawOp& op) {
    if (!m_software || op.angle != 0.0 || op.flip != 0 || op.x < 0.0f || op.y < 0.0f) {
        return false;
    }
    // As SDL takes a rectangle to draw at: each of its numbers cut to a whole one.
    const SDL_Rect at{static_cast<int>(op.x), static_cast<int>(op.y), static_cast<int>(op.w), static_cast<int>(op.h)};
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
    // The limit is on area, not on each side: for a 1920x1080 output, 2000x1000 still passes. The
    // product is taken in 64 bits so that large sizes cannot overflow.
    if ((at.w == op.srcW && at.h == op.srcH) || at.w <= 0 || at.h <= 0 ||
        static_cast<int64_t>(at.w) * at.h > static_cast<int64_t>(outW) * outH) {
        return false; // not stretched, or larger than the screen (SDL then makes its own picture)
    }
    // The scratch only grows, each side on its own: 300x100 followed by a need for 200x400 makes
    // it 300x400.
    if (!m_scratch || m_scratchW < at.w || m_scratchH < at.h) {
        if (m_scratch) {
            SDL_DestroyTexture(m_scratch);
        }
        m_scratchW = std::max(m_scratchW, at.w);
        m_scratchH = std::max(m_scratchH, at.h);
        m_scratch = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, m_scratchW,
                                      m_scratchH);
        if (!m_scratch) {
            m_scratchW = 0;
            m_scratchH = 0;
            return false;
        }
    }
    // Read before the switch, because the target may itself be a picture being composed and the
    // clip belongs to it.
    SDL_Texture* target = SDL_GetRenderTarget(m_renderer);
    SDL_Rect clip{};
    SDL_RenderGetClipRect(m_renderer, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(m_renderer) == SDL_TRUE;
    if (SDL_SetRenderTarget(m_renderer, m_scratch) != 0) {
        return false;
    }
    // What SDL does for a stretched draw, into a picture kept for it rather than a new one each time: the stretch
    // alone first, then that blended with the draw's tint.
    const SDL_Rect src{0, 0, op.srcW, op.srcH};
    const SDL_Rect into{0, 0, at.w, at.h};
    // Unblended and untinted, the stretch overwrites all of its part of the scratch, alpha
    // included, so nothing left from an earlier draw needs clearing.
    SDL_SetTextureColorMod(op.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(op.texture, 255);
    SDL_SetTextureBlendMode(op.texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(m_renderer, op.texture, op.partial ? &src : nullptr, &into);
    SDL_SetRenderTarget(m_renderer, target);
    SDL_RenderSetClipRect(m_renderer, clipped ? &clip : nullptr);
    SDL_SetTextureColorMod(m_scratch, op.r, op.g, op.b);
    SDL_SetTextureAlphaMod(m_scratch, op.a);
    SDL_SetTextureBlendMode(m_scratch, op.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    // Only the top left part just written is read, as the scratch may be larger.
    SDL_RenderCopy(m_renderer, m_scratch, &into, &at);
    return true;
}

void SdlRenderer::Execute(const DrawOp& op) {
    if (DrawDirectly(op)) {
        return;
    }
    const SDL_FRect dst{op.x, op.y, op.w, op.h};
    if (op.kind == DrawOp::Kind::Copy) {
        // These settings stay on the texture between draws, so they are set anew for each copy.
        SDL_SetTextureColorMod(op.texture, op.r, op.g, op.b);
        SDL_SetTextureAlphaMod(op.texture, op.a);
        SDL_SetTextureBlendMode(op.texture, op.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        const SDL_Rect src{0, 0, op.srcW, op.srcH};
        const SDL_FPoint pivot{op.pivotX, op.h * 0.5f};
        if (StretchThroughScratch(op)) {
            return;
        }
        SDL_RenderCopyExF(m_renderer, op.texture, op.partial ? &src : nullptr, &dst, op.angle, &pivot,
                          static_cast<SDL_RendererFlip>(op.flip));
        return;
    }
    if (op.kind == DrawOp::Kind::Fill) {
        SDL_SetRenderDrawColor(m_renderer, op.r, op.g, op.b, op.a);
        SDL_RenderFillRectF(m_renderer, &dst);
        return;
    }
    const SDL_Color colour{op.r, op.g, op.b, op.a};
    const float rad = static_cast<float>(op.angle) * (kPi / 180.0f);
    const float cs = std::cos(rad);
    const float sn = std::sin(rad);
    // The pivot need not be the middle of op.w: a bar 100 wide filled to half has w 50 and pivotX
    // 50, and turns about its filled part's right edge.
    const float cx = op.x + op.pivotX;
    const float cy = op.y + op.h * 0.5f;
    const float corners[4][2] = {
        {dst.x, dst.y}, {dst.x + dst.w, dst.y}, {dst.x + dst.w, dst.y + dst.h}, {dst.x, dst.y + dst.h}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const float dx = corners[i][0] - cx;
        const float dy = corners[i][1] - cy;
        // With y down, a positive angle turns clockwise: at 90 degrees, a corner 10 to the right
        // of the pivot goes 10 below it.
        v[i].position = {cx + dx * cs - dy * sn, cy + dx * sn + dy * cs};
        v[i].color = colour;
        v[i].tex_coord = {0.0f, 0.0f};
    }
    // Corners run round the rectangle from the top left, so the two triangles share the diagonal
    // from 0 to 2 and cover it without overlap.
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(m_renderer, nullptr, v, 4, kIndices, 6);
}

} // namespace snow
