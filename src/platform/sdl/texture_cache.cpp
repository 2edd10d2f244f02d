// The cache itself: entries by sprite, loading on first use and gathering a frame's new pictures, pictures asked
// for ahead, and letting go of what has not been drawn for a while. Rasterising and its workers are in
// texture_rasterise.cpp, text pictures in text_pictures.cpp.
#include "platform/sdl/texture_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/assets/svg_check.h"
#include "platform/diagnostics/log.h"
#include "platform/sdl/stepped_svg_decode.h"
#include "platform/sdl/svg_decoder.h"
#include "platform/storage/bounded_read.h"
#include "platform/sdl/baked_copies.h"
#include "platform/sdl/svg_decoder.h"
#include "platform/storage/bounded_read.h"
#include "platform/ui/ui.h"

namespace snow {

namespace {

// Text pictures not drawn for this many frames belong to texts that are gone or hidden.
constexpr uint64_t kTextKeepFrames = 180;
// A large sprite picture not drawn for this many frames belongs to a screen that has gone (the title during a run,
// the story once it is over): a full-screen one is megabytes, and coming back loads it in a few tens of
// milliseconds. A small one may be a pickup that comes by every so often: it stays for a minute's worth of frames,
// so that it is not made again each time for a few kilobytes. Pictures asked for ahead stay longer (Prefetch).
constexpr uint64_t kSpriteKeepFrames = 300;
constexpr uint64_t kSmallSpriteKeepFrames = 3600;
// A picture of this many bytes or more is large: a backdrop or a panel. It is also let go as soon as its screen has
// been left.
constexpr size_t kLargePictureBytes = 512 * 1024;

} // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, const AssetTable& assets, std::string spriteDir)
    : m_renderer(renderer), m_assets(assets), m_spriteDir(std::move(spriteDir)) {
    if (!m_spriteDir.empty() && m_spriteDir.back() != '/') {
        m_spriteDir += '/';
    }
}

TextureCache::~TextureCache() {
    m_frameWork.Stop();
    m_work.Stop();
    for (ResizeJob& job : m_resizeDone) {
        SDL_FreeSurface(job.surface);
    }
    for (SpriteEntry& e : m_sprites) {
        FreeSprite(e);
    }
    for (auto& [text, e] : m_texts) {
        FreeText(e);
    }
    for (auto& [key, slot] : m_fonts) {
        if (slot.font) {
            TTF_CloseFont(slot.font);
        }
    }
}

void TextureCache::FreeSprite(SpriteEntry& e) const {
    if (e.texture) {
        SDL_DestroyTexture(e.texture);
    }
    e.texture = nullptr;
    e.alpha = {};
    e.alphaKept = false;
    e.opaque = false;
    e.width = 0;
    e.height = 0;
    e.textureW = 0;
    e.textureH = 0;
    e.wantFrames = 0;
    e.resizes = 0;
    e.background = false;
    e.first = false;
    e.resizing = false;
    e.tried = false;
    e.drawn = false;
}

TextureCache::SpriteEntry* TextureCache::Slot(Sprite sprite) const {
    std::string_view name = m_assets.SpriteName(sprite);
    if (name.empty()) {
        return nullptr;
    }
    const auto index = static_cast<size_t>(sprite.index);
    if (index >= m_sprites.size()) {
        m_sprites.resize(m_assets.Sprites().size());
    }
    SpriteEntry& e = m_sprites[index];
    if (e.name != name) {
        // Another scene reuses this handle for another picture.
        FreeSprite(e);
        e.name = std::string(name);
        e.leftBehind = false;
        e.staysOnChange = false;
    }
    return &e;
}

TextureCache::SpriteEntry* TextureCache::Entry(Sprite sprite) const {
    SpriteEntry* slot = Slot(sprite);
    if (!slot) {
        return nullptr;
    }
    SpriteEntry& e = *slot;
    // One still on its way from a worker is gathered too: the frame's pictures are then made together, not one
    // after another as each is asked for.
    if ((!e.tried || e.background) && m_deferMissing) {
        if (std::find(m_missing.begin(), m_missing.end(), sprite) == m_missing.end()) {
            m_missing.push_back(sprite);
        }
        return &e;
    }
    if (e.background && !m_work.Threaded()) {
        return &e; // without threads it is made in its turn, never on the spot
    }
    if (!e.tried || e.background) {
        // Wanted now: a load still under way on a worker is overtaken, and its result thrown away.
        e.tried = true;
        e.background = false;
        e.first = false; // and so is one a frame queued ahead
        ++m_waitedDecodes;
        Raster raster = Rasterise(m_spriteDir + e.name + ".svg");
        Install(e, raster);
    }
    return &e;
}

bool TextureCache::LoadSprite(Sprite sprite) {
    SpriteEntry* e = Entry(sprite);
    return e && e->texture;
}

SDL_Texture* TextureCache::SpriteTexture(Sprite sprite) {
    SpriteEntry* e = Entry(sprite);
    if (!e || !e->texture) {
        return nullptr;
    }
    e->drawn = true;
    e->drawnFrame = m_frame;
    if (e->leftBehind) {
        e->leftBehind = false;
        e->staysOnChange = e->staysOnChange || m_frame - e->leftFrame <= kSpriteKeepFrames;
    }
    return e->texture;
}

bool TextureCache::IsLarge(const SpriteEntry& e) {
    return static_cast<size_t>(e.textureW) * static_cast<size_t>(e.textureH) * 4 >= kLargePictureBytes;
}

bool TextureCache::LoadMissing() {
    for (SpriteEntry& e : m_sprites) {
        if (e.texture && e.drawn && e.drawnFrame + 1 == m_frame && !e.resizing && !e.staysOnChange && IsLarge(e) &&
            !IsWanted(e)) {
            FreeSprite(e);
            e.leftBehind = true;
            e.leftFrame = m_frame;
        }
    }
    const std::vector<Sprite> missing = TakeMissing();
    if (!m_work.Threaded()) {
        // On one thread the frame does not wait: its pictures go to the front of the queue, made within the
        // frames' budget, the first asked for first, and put in as they are done. Until then they are drawn as
        // missing.
        m_missedNow = missing.size();
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            SpriteEntry* e = Slot(*it);
            if (!e || e->first) {
                continue; // at the front already
            }
            e->tried = true;
            e->background = true;
            e->first = true;
            ResizeJob job;
            job.index = static_cast<size_t>(it->index);
            job.name = e->name;
            job.path = m_spriteDir + e->name + ".svg";
            Queue(std::move(job), 1, true);
        }
        return missing.empty();
    }
    if (m_frameWait) {
        return LoadMissingWithin(missing, *m_frameWait);
    }
    NoteWait(missing);
    LoadSprites(missing, nullptr);
    return true;
}

void TextureCache::NoteWait(const std::vector<Sprite>& sprites) const {
    if (sprites.empty()) {
        return;
    }
    std::string names;
    for (Sprite s : sprites) {
        names += (names.empty() ? "" : ", ") + std::string(m_assets.SpriteName(s));
    }
    Log::Info("the frame waits for " + std::to_string(sprites.size()) + " pictures: " + names);
}

bool TextureCache::LoadMissingWithin(const std::vector<Sprite>& missing, FrameBudget& wait) {
    wait.Start();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t workers = std::clamp<size_t>(cores > 1 ? cores - 1 : 1, 1, 8);
    std::vector<Sprite> waited;
    bool allIn = true;
    for (Sprite s : missing) {
        SpriteEntry* e = Slot(s);
        if (!e) {
            continue;
        }
        if (e->first) {
            // Queued ahead by an earlier frame that waited for it already: neither made nor waited for again, so
            // that a slow picture holds up one frame by the wait, not every frame until it is in.
            allIn = false;
            continue;
        }
        waited.push_back(s);
        // A load under way behind the frames is overtaken: it may be far back in their queue.
        e->tried = true;
        e->background = true;
        e->first = true;
        ++m_waitedDecodes;
        ResizeJob job;
        job.index = static_cast<size_t>(s.index);
        job.name = e->name;
        job.path = m_spriteDir + e->name + ".svg";
        {
            std::lock_guard<std::mutex> lock(m_resizeMutex);
            ++m_resizesOut;
        }
        m_frameWork.Post(
            [this, job = std::move(job)]() mutable {
                Make(std::move(job));
                return true;
            },
            workers);
    }
    NoteWait(waited);
    {
        std::unique_lock<std::mutex> lock(m_resizeMutex);
        auto allDone = [&] {
            return std::all_of(waited.begin(), waited.end(), [&](Sprite s) {
                return std::any_of(m_resizeDone.begin(), m_resizeDone.end(), [&](const ResizeJob& done) {
                    return done.width == 0 && done.index == static_cast<size_t>(s.index);
                });
            });
        };
        // A short sleep between looks at the budget, so that the budget's own clock decides and not the wake-ups.
        while (!allDone() && wait.Left()) {
            m_resizeWake.wait_for(lock, std::chrono::milliseconds(1));
        }
    }
    InstallResizes(false, /*all=*/true);
    return allIn &&
           std::none_of(waited.begin(), waited.end(),
                        [&](Sprite s) { return m_sprites[static_cast<size_t>(s.index)].background; });
}

void TextureCache::StartFrameBudget() {
    if (m_budgetFrame != m_frame) {
        m_budgetFrame = m_frame;
        m_budget.SetMs(FrameBudgetMs());
        m_budget.Start();
    }
}

double TextureCache::FrameBudgetMs() const {
    return m_largeInFrame == m_frame ? std::min(m_budgetMs, kOneThreadBudgetMs) : m_budgetMs;
}

void TextureCache::RunOnOneThread(FrameBudget budget) {
    m_frameWork.Stop();
    m_frameWork.SetThreaded(false);
    m_work.Stop();
    m_work.SetThreaded(false);
    m_budget = std::move(budget);
}

bool TextureCache::IsOpaque(Sprite sprite) const {
    const SpriteEntry* e = Entry(sprite);
    return e && e->opaque;
}

float TextureCache::AlphaAt(Sprite sprite, float u, float v) const {
    SpriteEntry* e = Entry(sprite);
    if (e && e->texture && !e->alphaKept) {
        e->alphaKept = true;
        Raster raster = Rasterise(m_spriteDir + e->name + ".svg", /*withAlpha=*/true);
        if (raster.surface) {
            SDL_FreeSurface(raster.surface);
            if (raster.alpha.size() == static_cast<size_t>(e->width) * static_cast<size_t>(e->height)) {
                e->alpha = std::move(raster.alpha);
            }
        }
    }
    if (!e || e->alpha.empty()) {
        return 1.0f;
    }
    if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f) {
        return 0.0f;
    }
    const int x = std::clamp(static_cast<int>(u * static_cast<float>(e->width)), 0, e->width - 1);
    const int y = std::clamp(static_cast<int>(v * static_cast<float>(e->height)), 0, e->height - 1);
    return static_cast<float>(
               e->alpha[static_cast<size_t>(y) * static_cast<size_t>(e->width) + static_cast<size_t>(x)]) /
           255.0f;
}

Vec2 TextureCache::PictureSize(Sprite sprite) const {
    const SpriteEntry* e = Entry(sprite);
    return e ? Vec2{static_cast<float>(e->width), static_cast<float>(e->height)} : Vec2{};
}

void TextureCache::Prefetch(const std::vector<Sprite>& sprites) {
    // A minute's worth of frames: what the last screen asked for and this one does not is kept that long, so that
    // going back within a minute finds it.
    constexpr uint64_t kKeepAfterFrames = 3600;
    for (SpriteEntry& e : m_sprites) {
        if (e.wanted) {
            e.wanted = false;
            e.wantedUntil = m_frame + kKeepAfterFrames;
        }
    }
    // Loaded behind the frames: queued once this frame has drawn (and gathered) what it shows itself.
    m_prefetch.clear();
    for (Sprite s : sprites) {
        if (SpriteEntry* slot = Slot(s)) {
            slot->wanted = true;
            m_prefetch.push_back(s);
        }
    }
}

std::vector<Sprite> TextureCache::TakeMissing() {
    std::vector<Sprite> out;
    out.swap(m_missing);
    return out;
}

void TextureCache::EndFrame() {
    QueueResizes();
    InstallResizes(false);
    for (Sprite s : m_prefetch) {
        if (SpriteEntry* slot = Slot(s)) {
            QueueBackground(s, *slot);
        }
    }
    m_prefetch.clear();
    m_missedLastFrame = m_missedNow;
    m_missedNow = 0;
    ++m_frame;
    for (SpriteEntry& e : m_sprites) {
        if (e.texture && e.drawn && !e.resizing && !IsWanted(e) &&
            m_frame - e.drawnFrame > (IsLarge(e) ? kSpriteKeepFrames : kSmallSpriteKeepFrames)) {
            FreeSprite(e);
        }
    }
    for (auto it = m_texts.begin(); it != m_texts.end();) {
        if (m_frame - it->second.lastUsed > kTextKeepFrames) {
            FreeText(it->second);
            it = m_texts.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace snow
