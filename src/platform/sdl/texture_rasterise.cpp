// Rasterising: reading, checking and decoding a sprite's SVG file at its own size or at the size it is drawn,
// on the calling thread, on threads of its own for a batch, or on the cache's worker threads behind the frames;
// and putting what the workers finished in as textures.
#include "platform/sdl/texture_cache.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/storage/bounded_read.h"
#include "platform/diagnostics/log.h"
#include "platform/sdl/stepped_svg_decode.h"
#include "platform/sdl/svg_decoder.h"
#include "platform/sdl/texture_upload.h"
#include "platform/assets/svg_check.h"

namespace snow {

bool TextureCache::ReadChecked(const std::string& path, std::string& text, std::string& error) {
    if (ReadStatus status = ReadRegularFile(path, SvgLimits::kMaxBytes, text); status != ReadStatus::Ok) {
        error = "cannot load " + path + ": it " + ReadStatusText(status, SvgLimits::kMaxBytes);
        return false;
    }
    // Checked first: the decoder crashes or hangs on some pictures that this refuses.
    if (SvgFacts facts = CheckSvg(text); !facts.Ok()) {
        error = "cannot load " + path + ": " + facts.error;
        return false;
    }
    return true;
}

SDL_Surface* TextureCache::DecodeChecked(const std::string& path, int width, int height, std::string& error) {
    std::string text;
    if (!ReadChecked(path, text, error)) {
        return nullptr;
    }
    SDL_Surface* loaded = SvgDecoder::Decode(std::move(text), error, width, height);
    if (!loaded) {
        error = "cannot load " + path + ": " + error;
    }
    return loaded;
}

TextureCache::Raster TextureCache::Rasterise(const std::string& path, bool withAlpha) {
    Raster r;
    SDL_Surface* loaded = DecodeChecked(path, 0, 0, r.error);
    return loaded ? RasterFrom(loaded, path, withAlpha) : r;
}

TextureCache::Raster TextureCache::RasterFrom(SDL_Surface* loaded, const std::string& path, bool withAlpha) {
    Raster r;
    // One layout for every picture: the one SDL blends fastest onto the usual window surface, and a known one for
    // reading the alpha out. The decoder's own keeps the alpha in the same byte and only swaps red and blue, so it
    // is turned in place: a converted copy would be another full picture, megabytes for a backdrop.
    if (loaded->format->format == SDL_PIXELFORMAT_ABGR8888) {
        for (int y = 0; y < loaded->h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(loaded->pixels) +
                                                  static_cast<ptrdiff_t>(y) * loaded->pitch);
            for (int x = 0; x < loaded->w; ++x) {
                const Uint32 p = row[x];
                row[x] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
            }
        }
    } else if (loaded->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        loaded = converted;
        if (!loaded) {
            r.error = path + ": " + SDL_GetError();
            return r;
        }
    }
    r.opaque = true;
    if (withAlpha) {
        r.alpha.resize(static_cast<size_t>(loaded->w) * static_cast<size_t>(loaded->h));
    }
    for (int y = 0; y < loaded->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(loaded->pixels) +
                                                          static_cast<ptrdiff_t>(y) * loaded->pitch);
        for (int x = 0; x < loaded->w; ++x) {
            const auto a = static_cast<uint8_t>(row[x] >> 24); // alpha in the top byte
            r.opaque = r.opaque && a == 255;
            if (withAlpha) {
                r.alpha[static_cast<size_t>(y) * static_cast<size_t>(loaded->w) + static_cast<size_t>(x)] = a;
            }
        }
    }
    r.surface = loaded;
    return r;
}

void TextureCache::Install(SpriteEntry& e, Raster& raster) const {
    if (!raster.surface) {
        Log::Warning("sprite " + e.name + ": " + raster.error);
        return;
    }
    e.texture = MakeArgbTexture(m_renderer, raster.surface);
    e.serial = ++m_serials;
    e.width = raster.surface->w;
    e.height = raster.surface->h;
    e.textureW = e.width;
    e.textureH = e.height;
    e.opaque = raster.opaque;
    // Kept only once a hit test asks for it: few pictures are ever tested pixel by pixel, and a byte a pixel of
    // every picture is megabytes.
    e.alpha = {};
    e.alphaKept = false;
    SDL_FreeSurface(raster.surface);
    raster.surface = nullptr;
}

bool TextureCache::LoadSprites(const std::vector<Sprite>& sprites, const std::function<bool(size_t)>& progress) {
    // Rasterising is most of the loading time and needs no renderer, so it runs on worker threads; textures are
    // made here, on the renderer's thread, as the pictures come in.
    struct Job {
        SpriteEntry* entry = nullptr;
        std::string path;
        Raster raster;
        bool ready = false;
        bool installed = false;
    };
    std::vector<Job> jobs;
    jobs.reserve(sprites.size());
    for (Sprite s : sprites) {
        SpriteEntry* slot = Slot(s);
        if (!slot) {
            continue;
        }
        SpriteEntry& e = *slot;
        if (!e.tried || e.background) {
            // Wanted now: a load still under way on a worker is overtaken, and its result thrown away.
            e.tried = true;
            e.background = false;
            e.first = false; // and so is one a frame queued ahead
            jobs.push_back({&e, m_spriteDir + e.name + ".svg", {}, false, false});
            ++m_waitedDecodes;
        }
    }
    if (!m_work.Threaded()) {
        // No threads (the browser build): one after another on this one. Those after a progress that says stop
        // load on first use, as below.
        bool carryOn = true;
        size_t done = 0;
        for (Job& job : jobs) {
            if (carryOn) {
                job.raster = Rasterise(job.path);
                Install(*job.entry, job.raster);
                carryOn = !progress || progress(++done);
            } else {
                job.entry->tried = false;
            }
        }
        return carryOn;
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable readyChanged;
    auto work = [&]() {
        for (size_t i = next++; i < jobs.size() && !stop; i = next++) {
            Raster r = Rasterise(jobs[i].path);
            std::lock_guard<std::mutex> lock(mutex);
            jobs[i].raster = std::move(r);
            jobs[i].ready = true;
            readyChanged.notify_one();
        }
        // SDL keeps its error text per thread; a thread it did not start must hand that back itself.
        SDL_TLSCleanup();
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t workers = std::min<size_t>({jobs.size(), cores > 1 ? cores - 1 : 1, 8});
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (size_t i = 0; i < workers; ++i) {
        threads.emplace_back(work);
    }
    bool carryOn = true;
    size_t done = 0;
    // In order, so that what is shown while loading (the bar's own pictures, asked for first) comes first.
    for (Job& job : jobs) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            readyChanged.wait(lock, [&] { return job.ready; });
        }
        Install(*job.entry, job.raster);
        job.installed = true;
        if (carryOn && progress && !progress(++done)) {
            carryOn = false;
            stop = true;
        }
        if (!carryOn) {
            break;
        }
    }
    stop = true;
    for (std::thread& t : threads) {
        t.join();
    }
    for (Job& job : jobs) {
        if (job.raster.surface) {
            SDL_FreeSurface(job.raster.surface);
        }
        if (!job.installed) {
            job.entry->tried = false; // loading was cut short: it loads on first use instead
        }
    }
    return carryOn;
}

void TextureCache::NoteDrawnSize(Sprite sprite, int width, int height) {
    SpriteEntry* e = Entry(sprite);
    if (!e || !e->texture || e->resizing) {
        return;
    }
    if (e->wantFrame == m_frame) {
        e->mixed = e->mixed || width != e->wantW || height != e->wantH;
        return;
    }
    if (e->mixed || width != e->wantW || height != e->wantH || e->wantFrame + 1 != m_frame) {
        e->wantFrames = 0;
    }
    e->mixed = false;
    e->wantW = width;
    e->wantH = height;
    e->wantFrame = m_frame;
    ++e->wantFrames;
}

SDL_Surface* TextureCache::RasteriseAt(const std::string& path, int width, int height) {
    std::string error; // the picture loaded at its own size before, so a failure here only leaves it scaled
    SDL_Surface* loaded = DecodeChecked(path, width, height, error);
    return loaded ? SizedFrom(loaded, width, height) : nullptr;
}

SDL_Surface* TextureCache::SizedFrom(SDL_Surface* loaded, int width, int height) {
    if (loaded && loaded->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        loaded = converted;
    }
    // The rasteriser rounds its picture's size up, so it may come out a pixel wider or taller than asked, with
    // nothing in that last column or row: it is cut off. A drawn rectangle of another shape than the picture's
    // stays scaled from the original.
    if (loaded && (loaded->w != width || loaded->h != height)) {
        SDL_Surface* exact = nullptr;
        if (loaded->w - width >= 0 && loaded->w - width <= 1 && loaded->h - height >= 0 && loaded->h - height <= 1) {
            exact = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
            if (exact) {
                SDL_SetSurfaceBlendMode(loaded, SDL_BLENDMODE_NONE);
                const SDL_Rect part{0, 0, width, height};
                SDL_BlitSurface(loaded, &part, exact, nullptr);
            }
        }
        SDL_FreeSurface(loaded);
        loaded = exact;
    }
    return loaded;
}

void TextureCache::QueueResizes() {
    // Half a second at one size is not a picture being scaled by a tween; one whose size keeps changing after
    // all (a flickering flame) stays scaled from its first picture.
    constexpr int kSteadyFrames = 30;
    constexpr int kMostResizes = 2;
    constexpr int kLargest = 4096;
    for (size_t i = 0; i < m_sprites.size(); ++i) {
        SpriteEntry& e = m_sprites[i];
        if (!e.texture || e.resizing || e.mixed || e.resizes >= kMostResizes || e.wantFrames < kSteadyFrames ||
            e.wantFrame != m_frame ||
            (e.wantW == e.textureW && e.wantH == e.textureH) || e.wantW < 2 || e.wantH < 2 || e.wantW > kLargest ||
            e.wantH > kLargest) {
            continue;
        }
        e.resizing = true;
        ++e.resizes;
        ResizeJob job;
        job.index = i;
        job.name = e.name;
        job.path = m_spriteDir + e.name + ".svg";
        job.width = e.wantW;
        job.height = e.wantH;
        Queue(std::move(job), 1);
    }
}

void TextureCache::Queue(ResizeJob job, size_t workers, bool first) {
    {
        std::lock_guard<std::mutex> lock(m_resizeMutex);
        ++m_resizesOut;
    }
    WorkQueue::Job work;
    if (m_work.Threaded()) {
        work = [this, job = std::move(job)]() mutable {
            Make(std::move(job));
            return true;
        };
    } else {
        // In steps, a band of rows at a time (a queue's job must be copyable, so its state is shared).
        auto state = std::make_shared<std::pair<ResizeJob, std::unique_ptr<SteppedSvgDecode>>>(std::move(job), nullptr);
        work = [this, state] { return MakeStep(state->first, state->second); };
    }
    if (first) {
        m_work.PostFront(std::move(work), workers);
    } else {
        m_work.Post(std::move(work), workers);
    }
}

bool TextureCache::MakeStep(ResizeJob& job, std::unique_ptr<SteppedSvgDecode>& decode) {
    if (!decode) {
        if (job.width == 0 && !StillWanted(job)) {
            Hand(std::move(job)); // a frame asked for it again and its job ran first
            return true;
        }
        std::string text;
        if (!ReadChecked(job.path, text, job.error)) {
            Hand(std::move(job));
            return true;
        }
        decode = std::make_unique<SteppedSvgDecode>(std::move(text), job.width, job.height);
    }
    if (!decode->Done()) {
        // Turning the picture into the cache's layout is a pass over every pixel: a step of its own when the
        // budget is spent.
        if (!decode->Step(m_budget) || !m_budget.Left()) {
            return false;
        }
    }
    std::string error;
    SDL_Surface* loaded = decode->Take(error);
    if (job.width > 0) {
        job.surface = loaded ? SizedFrom(loaded, job.width, job.height) : nullptr;
    } else if (loaded) {
        Raster r = RasterFrom(loaded, job.path, false);
        job.surface = r.surface;
        job.opaque = r.opaque;
        job.error = std::move(r.error);
    } else {
        job.error = "cannot load " + job.path + ": " + error;
    }
    Hand(std::move(job));
    return true;
}

bool TextureCache::StillWanted(const ResizeJob& job) {
    const SpriteEntry* e = job.index < m_sprites.size() ? &m_sprites[job.index] : nullptr;
    if (!e || e->name != job.name || !e->background) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_resizeMutex);
    return std::none_of(m_resizeDone.begin(), m_resizeDone.end(),
                        [&](const ResizeJob& done) { return done.width == 0 && done.index == job.index; });
}

void TextureCache::Hand(ResizeJob job) {
    std::lock_guard<std::mutex> lock(m_resizeMutex);
    m_resizeDone.push_back(std::move(job));
    m_resizeWake.notify_all();
}

void TextureCache::LoadInBackground(const std::vector<Sprite>& sprites) {
    for (Sprite s : sprites) {
        SpriteEntry* slot = Slot(s);
        if (slot && !m_assets.Sprites()[static_cast<size_t>(s.index)].loadOnFirstUse) {
            QueueBackground(s, *slot);
        }
    }
}

void TextureCache::QueueBackground(Sprite s, SpriteEntry& e) {
    if (e.tried) {
        return;
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Frames go on meanwhile: leave the game's own thread a core.
    const size_t workers = std::clamp<size_t>(cores > 1 ? cores - 1 : 1, 1, 3);
    e.tried = true;
    e.background = true;
    ResizeJob job;
    job.index = static_cast<size_t>(s.index);
    job.name = e.name;
    job.path = m_spriteDir + e.name + ".svg";
    Queue(std::move(job), workers);
}

void TextureCache::Make(ResizeJob job) {
    if (job.width > 0) {
        job.surface = RasteriseAt(job.path, job.width, job.height);
    } else {
        Raster r = Rasterise(job.path);
        job.surface = r.surface;
        job.opaque = r.opaque;
        job.error = std::move(r.error);
    }
    if (m_work.Threaded()) {
        // SDL keeps its error text per thread; a thread it did not start must hand that back itself.
        SDL_TLSCleanup();
    }
    Hand(std::move(job));
}

void TextureCache::InstallResizes(bool wait, bool all) {
    if (wait) {
        m_work.RunAll();
    } else if (!m_work.Threaded()) {
        StartFrameBudget();
        m_work.RunWithin(m_budget);
    }
    std::vector<ResizeJob> done;
    {
        std::unique_lock<std::mutex> lock(m_resizeMutex);
        if (wait) {
            m_resizeWake.wait(lock, [&] { return m_resizeDone.size() >= m_resizesOut; });
        }
        if (m_resizeDone.empty()) {
            return;
        }
        if (wait || all) {
            done.swap(m_resizeDone);
        } else {
            // Making a texture of a finished picture copies its pixels on this thread: about one backdrop's worth
            // a frame, so that pictures finished together behind the frames do not all land in one of them.
            constexpr int64_t kPixelsPerFrame = 1 << 20;
            int64_t pixels = 0;
            size_t take = 0;
            while (take < m_resizeDone.size() && (take == 0 || pixels < kPixelsPerFrame)) {
                const SDL_Surface* surface = m_resizeDone[take].surface;
                pixels += surface ? static_cast<int64_t>(surface->w) * surface->h : 0;
                ++take;
            }
            done.assign(std::make_move_iterator(m_resizeDone.begin()),
                        std::make_move_iterator(m_resizeDone.begin() + static_cast<ptrdiff_t>(take)));
            m_resizeDone.erase(m_resizeDone.begin(), m_resizeDone.begin() + static_cast<ptrdiff_t>(take));
        }
        m_resizesOut -= done.size();
    }
    for (ResizeJob& job : done) {
        SpriteEntry* e = job.index < m_sprites.size() ? &m_sprites[job.index] : nullptr;
        if (job.width == 0) {
            if (e && e->name == job.name && e->background) {
                e->background = false;
                e->first = false;
                Raster raster{job.surface, job.opaque, {}, std::move(job.error)};
                Install(*e, raster);
                job.surface = raster.surface;
                if (e->texture && IsLarge(*e)) {
                    m_largeInFrame = m_frame + 1;
                }
            }
        } else if (e && e->name == job.name && e->texture && e->resizing) {
            e->resizing = false;
            e->wantFrames = 0;
            if (SDL_Texture* t = job.surface ? MakeTexture(m_renderer, job.surface) : nullptr) {
                bool opaque = true;
                for (int y = 0; y < job.surface->h && opaque; ++y) {
                    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(job.surface->pixels) +
                                                                      static_cast<ptrdiff_t>(y) * job.surface->pitch);
                    for (int x = 0; x < job.surface->w; ++x) {
                        if ((row[x] >> 24) != 0xFFu) {
                            opaque = false;
                            break;
                        }
                    }
                }
                SDL_DestroyTexture(e->texture);
                e->texture = t;
                e->serial = ++m_serials;
                e->textureW = job.surface->w;
                e->textureH = job.surface->h;
                if (IsLarge(*e)) {
                    m_largeInFrame = m_frame + 1;
                }
                e->opaque = e->opaque && opaque;
            } else {
                // This shape cannot be made at that size: stay scaled, and do not ask again for it.
                e->textureW = e->wantW;
                e->textureH = e->wantH;
            }
        }
        if (job.surface) {
            SDL_FreeSurface(job.surface);
        }
    }
}

void TextureCache::FinishResizes() {
    QueueResizes();
    InstallResizes(true);
}

} // namespace snow
