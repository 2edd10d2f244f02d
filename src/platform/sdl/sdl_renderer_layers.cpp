#include "platform/sdl/sdl_renderer.h"

// The frame's layers: the clear and the background, the kept still bottom of the picture, the close-up's picture
// stretched over the screen.

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/sdl/colour_bytes.h"

namespace snow {

namespace {

// Bars beside the virtual screen when the window's shape differs from it.
constexpr SDL_Color kBarColor{12, 18, 28, 255};

} // namespace

void SdlRenderer::ClearAndFill(Color background, bool fill) {
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, kBarColor.r, kBarColor.g, kBarColor.b, kBarColor.a);
    SDL_RenderClear(m_renderer);
    const SDL_Rect area{m_area.x, m_area.y, m_area.w, m_area.h};
    SDL_RenderSetClipRect(m_renderer, &area);
    if (fill) {
        SDL_SetRenderDrawColor(m_renderer, ColourByte(background.r), ColourByte(background.g), ColourByte(background.b), 255);
        SDL_RenderFillRect(m_renderer, &area);
    }
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::ExecuteFrame(Color background) {
    m_stillReused = 0;
    m_composed = false;
    size_t first = 0;
    // In a close-up, only the world's operations at the bottom are drawn into the home picture.
    size_t homeOps = m_ops.size();
    if (m_closeUp.on) {
        homeOps = 0;
        while (homeOps < m_ops.size() && m_ops[homeOps].camera) {
            ++homeOps;
        }
    }
    if (m_keepStill) {
        // The longest run of operations from the bottom that the last frame drew alike.
        size_t same = 0;
        while (same < homeOps && same < m_lastOps.size() && m_ops[same].still && m_ops[same] == m_lastOps[same]) {
            ++same;
        }
        const bool kept = m_still && !m_stillOps.empty() && m_stillOps.size() <= homeOps &&
                          std::equal(m_stillOps.begin(), m_stillOps.end(), m_ops.begin()) &&
                          m_stillBackground == background;
        // Worth keeping once the still part covers about a screen's worth of pixels; a kept picture that is
        // outgrown by a longer still part is made again once that has held for two seconds: what lies just above
        // the still part (the vehicle between two lane changes) would otherwise be taken in, and its next change
        // cost making the picture twice.
        double covered = 0.0;
        for (size_t i = 0; i < same; ++i) {
            covered += static_cast<double>(m_ops[i].w) * static_cast<double>(m_ops[i].h);
        }
        const bool worth = covered >= 0.75 * static_cast<double>(m_area.w) * static_cast<double>(m_area.h);
        constexpr uint64_t kGrowFrames = 120;
        if (!(kept && same > m_stillOps.size())) {
            m_stillGrownSince = m_frames;
        }
        const bool grown = kept && same > m_stillOps.size() && m_frames - m_stillGrownSince >= kGrowFrames;
        if (worth && (!kept || grown)) {
            BuildStillPicture(background, same);
        } else if (!kept) {
            m_stillOps.clear();
        }
        if (!m_stillOps.empty()) {
            if (!m_closeUp.on) {
                CopyStill();
            }
            first = m_stillOps.size();
            m_stillReused = first;
        }
    }
    if (m_closeUp.on) {
        const size_t left = ExecuteCloseUp(background, first, homeOps);
        for (size_t i = left; i < m_ops.size(); ++i) {
            Execute(m_ops[i].camera ? ThroughCloseUp(m_ops[i]) : m_ops[i]);
        }
        return;
    }
    if (first == 0) {
        // An opaque picture over the whole area hides the background fill.
        const bool covered = !m_ops.empty() && m_ops[0].kind == DrawOp::Kind::Copy && !m_ops[0].blend &&
                             !m_ops[0].partial && m_ops[0].x <= static_cast<float>(m_area.x) &&
                             m_ops[0].y <= static_cast<float>(m_area.y) &&
                             m_ops[0].x + m_ops[0].w >= static_cast<float>(m_area.x + m_area.w) &&
                             m_ops[0].y + m_ops[0].h >= static_cast<float>(m_area.y + m_area.h);
        ClearAndFill(background, !covered);
    }
    for (size_t i = first; i < m_ops.size(); ++i) {
        Execute(m_ops[i]);
    }
}

void SdlRenderer::CopyStill() {
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetTextureBlendMode(m_still, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(m_renderer, m_still, nullptr, nullptr);
    const SDL_Rect area{m_area.x, m_area.y, m_area.w, m_area.h};
    SDL_RenderSetClipRect(m_renderer, &area);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

size_t SdlRenderer::ExecuteCloseUp(Color background, size_t first, size_t homeOps) {
    const SDL_Rect src{m_closeUp.srcX, m_closeUp.srcY, m_closeUp.srcW, m_closeUp.srcH};
    const SDL_Rect dst{m_closeUp.dstX, m_closeUp.dstY, m_closeUp.dstW, m_closeUp.dstH};
    SDL_Texture* picture = homeOps > 0 ? ComposePicture(m_closeUpPicture, m_closeUpW, m_closeUpH, background,
                                                        first > 0, first, homeOps)
                                       : nullptr;
    if (!picture) {
        // Nothing to draw into: the kept picture is stretched, and every other operation on its own.
        ClearAndFill(background, true);
        if (first > 0) {
            SDL_SetTextureBlendMode(m_still, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(m_renderer, m_still, &src, &dst);
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        }
        return first;
    }
    m_composed = true;
    // The stretched picture covers the area, but for a strip past the home view's edge; only bars beside it need
    // clearing.
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
    if (!m_closeUp.fillsArea || m_area.x > 0 || m_area.y > 0 || m_area.w < outW || m_area.h < outH) {
        ClearAndFill(background, !m_closeUp.fillsArea);
    }
    SDL_RenderSetClipRect(m_renderer, &dst);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(m_renderer, picture, &src, &dst);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    return homeOps;
}

SDL_Texture* SdlRenderer::ComposePicture(SDL_Texture*& texture, int& width, int& height, Color background,
                                         bool fromStill, size_t from, size_t to) {
    const auto draw = [&] {
        if (fromStill) {
            CopyStill();
        } else {
            ClearAndFill(background, true);
        }
        for (size_t i = from; i < to; ++i) {
            Execute(m_ops[i]);
        }
    };
    // Where the output surface is in reach, the picture is drawn there by our rows and copied out (the output is
    // drawn over afterwards anyway); a render target's pixels are out of their reach, so SDL would blend them all.
    SDL_Surface* output = m_directTarget;
    if (output && output->format->format == m_outputFormat) {
        if (SDL_Texture* picture = OutputPicture(texture, width, height, SDL_TEXTUREACCESS_STREAMING)) {
            draw();
            SDL_RenderFlush(m_renderer);
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(picture, nullptr, &pixels, &pitch) == 0) {
                const size_t rowBytes = static_cast<size_t>(width) * 4;
                for (int y = 0; y < height; ++y) {
                    std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch,
                                static_cast<const uint8_t*>(output->pixels) +
                                    static_cast<std::ptrdiff_t>(y) * output->pitch,
                                rowBytes);
                }
                SDL_UnlockTexture(picture);
                return picture;
            }
        }
    }
    SDL_Texture* picture = OutputPicture(texture, width, height, SDL_TEXTUREACCESS_TARGET);
    if (!picture || SDL_SetRenderTarget(m_renderer, picture) != 0) {
        return nullptr;
    }
    draw();
    SDL_SetRenderTarget(m_renderer, nullptr);
    return picture;
}

SdlRenderer::DrawOp SdlRenderer::ThroughCloseUp(const DrawOp& op) const {
    DrawOp out = op;
    const Vec2 at = m_closeUp.Map({op.x, op.y});
    out.x = at.x;
    out.y = at.y;
    out.w = op.w * m_closeUp.ScaleX();
    out.h = op.h * m_closeUp.ScaleY();
    out.pivotX = op.pivotX * m_closeUp.ScaleX();
    return out;
}

SDL_Texture* SdlRenderer::OutputPicture(SDL_Texture*& texture, int& width, int& height, int access) {
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
    int made = -1;
    if (texture) {
        SDL_QueryTexture(texture, nullptr, &made, nullptr, nullptr);
    }
    if (!texture || width != outW || height != outH || made != access) {
        if (texture) {
            SDL_DestroyTexture(texture);
        }
        texture = SDL_CreateTexture(m_renderer, m_outputFormat, access, outW, outH);
        if (texture) {
            // A close-up stretches it: smoothly, as the pictures it holds would have been.
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        }
        width = outW;
        height = outH;
    }
    return texture;
}

void SdlRenderer::BuildStillPicture(Color background, size_t count) {
    m_stillOps.clear();
    if (!ComposePicture(m_still, m_stillW, m_stillH, background, false, 0, count)) {
        return; // no render targets here: every frame is drawn plainly
    }
    m_stillOps.assign(m_ops.begin(), m_ops.begin() + static_cast<ptrdiff_t>(count));
    m_stillBackground = background;
}

} // namespace snow
