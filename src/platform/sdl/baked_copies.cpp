#include "platform/sdl/baked_copies.h"

#include <SDL.h>

#include <algorithm>

#include "platform/sdl/texture_upload.h"

namespace snow {

namespace {

// A copy not drawn for this long belongs to something gone or hidden.
constexpr uint64_t kKeepFrames = 120;
// Draws watched at once; past that, new ones are simply done as they are drawn.
constexpr size_t kMostEntries = 64;
// Every copy together: a quarter of a 1080 x 1920 window (about 2 MB).
constexpr int64_t kPixelBudget = 1080 * 1920 / 4;
constexpr uint64_t kCopySerialBit = uint64_t{1} << 63;

} // namespace

BakedCopies::BakedCopies(SDL_Renderer* renderer) : m_renderer(renderer) {
    m_entries.reserve(kMostEntries);
}

BakedCopies::~BakedCopies() {
    for (Entry& e : m_entries) {
        Free(e);
    }
}

void BakedCopies::Free(Entry& e) {
    if (e.baked) {
        SDL_DestroyTexture(e.baked);
        e.baked = nullptr;
        m_pixelsKept -= static_cast<int64_t>(e.w) * e.h;
    }
}

size_t BakedCopies::PicturesKept() const {
    return static_cast<size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.baked != nullptr; }));
}

BakedCopies::Copy BakedCopies::Find(SDL_Texture* source, uint64_t serial, int w, int h, Tint tint, bool stretched,
                                    const Turn* turned) {
    if (!source || w <= 0 || h <= 0) {
        return {};
    }
    const Turn turn = turned ? *turned : Turn{};
    const auto same = [&](const Entry& e) { return e.serial == serial && e.w == w && e.h == h && e.turn == turn; };
    auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return same(e) && e.tint == tint; });
    if (it == m_entries.end()) {
        // A tint or a size on its way somewhere (a fade, a tween) takes over its own entry of the last frame rather
        // than a new one every frame, which would fill the table with draws that never hold.
        it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
            return e.serial == serial && e.lastFrame + 1 == m_frame && (e.turn.angle != 0.0) == (turn.angle != 0.0);
        });
        if (it != m_entries.end()) {
            Free(*it);
            it->w = w;
            it->h = h;
            it->turn = turn;
            it->tint = tint;
            it->frames = 0;
        } else if (m_entries.size() < kMostEntries) {
            m_entries.push_back({serial, w, h, tint, turn});
            it = m_entries.end() - 1;
        } else {
            return {};
        }
    }
    Entry& e = *it;
    if (e.lastFrame != m_frame) {
        e.frames = e.lastFrame + 1 == m_frame ? e.frames + 1 : 1;
        e.lastFrame = m_frame;
    }
    const int64_t pixels = static_cast<int64_t>(w) * h;
    if (!e.baked && e.frames >= (stretched ? 2 : 1) * kSettleFrames && m_pixelsKept + pixels <= kPixelBudget) {
        e.baked = Make(source, e);
        if (e.baked) {
            m_pixelsKept += pixels;
            // Apart from the pictures' own numbers, so that the two never name the same texture.
            e.bakedSerial = ++m_serials | kCopySerialBit;
        }
    }
    return {e.baked, e.bakedSerial};
}

SDL_Texture* BakedCopies::Make(SDL_Texture* source, const Entry& e) const {
    SDL_Texture* t = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, e.w, e.h);
    if (!t) {
        return nullptr;
    }
    SDL_Texture* target = SDL_GetRenderTarget(m_renderer);
    SDL_Rect clip{};
    SDL_RenderGetClipRect(m_renderer, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(m_renderer) == SDL_TRUE;
    if (SDL_SetRenderTarget(m_renderer, t) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    // Written, not blended: the copy holds the stretched, tinted colour and alpha, straight, as the draw would
    // blend them. The stretch is SDL's own, the one it does for a scaled draw.
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
    SDL_RenderClear(m_renderer);
    SDL_SetTextureColorMod(source, e.tint.r, e.tint.g, e.tint.b);
    SDL_SetTextureAlphaMod(source, e.tint.a);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    if (e.turn.angle != 0.0) {
        // Turned by SDL's own turn, which it would otherwise make into a new picture at every draw.
        const SDL_FRect at{e.turn.x, e.turn.y, e.turn.w, e.turn.h};
        const SDL_FPoint pivot{e.turn.pivotX, e.turn.h * 0.5f};
        SDL_RenderCopyExF(m_renderer, source, nullptr, &at, e.turn.angle, &pivot,
                          static_cast<SDL_RendererFlip>(e.turn.flip));
    } else {
        SDL_RenderCopy(m_renderer, source, nullptr, nullptr);
    }
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
    if (KeepsPixelsInReach(m_renderer)) {
        t = ReadableCopy(t, e.w, e.h);
    }
    SDL_SetRenderTarget(m_renderer, target);
    SDL_RenderSetClipRect(m_renderer, clipped ? &clip : nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    return t;
}

SDL_Texture* BakedCopies::ReadableCopy(SDL_Texture* drawn, int w, int h) const {
    // What was drawn into the target, read into a streaming texture whose pixels the game's own blends can reach
    // (a target's they cannot); if that cannot be made, the target serves as it is.
    SDL_Texture* readable = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!readable) {
        return drawn;
    }
    void* pixels = nullptr;
    int pitch = 0;
    bool ok = SDL_LockTexture(readable, nullptr, &pixels, &pitch) == 0;
    if (ok) {
        ok = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
        SDL_UnlockTexture(readable);
    }
    if (!ok) {
        SDL_DestroyTexture(readable);
        return drawn;
    }
    SDL_DestroyTexture(drawn);
    return readable;
}

void BakedCopies::EndFrame() {
    std::erase_if(m_entries, [&](Entry& e) {
        const bool gone = m_frame - e.lastFrame > kKeepFrames;
        if (gone) {
            Free(e);
        }
        return gone;
    });
    ++m_frame;
}

} // namespace snow
