#include "platform/sdl/texture_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/bounded_read.h"
#include "platform/log.h"
#include "platform/sdl/stepped_svg_decode.h"
#include "platform/sdl/svg_decoder.h"
#include "platform/sdl/baked_copies.h"
#include "platform/svg_check.h"
#include "platform/ui.h"

namespace snow {

namespace {

// Text pictures not drawn for this many frames belong to texts that are gone or hidden.
constexpr uint64_t kTextKeepFrames = 180;
// A large sprite picture not drawn for this many frames belongs to a screen that has gone (the title during a run,
// the story once it is over): a full-screen one is megabytes, and coming back loads it in a few tens of
// milliseconds. A small one may be a pickup that comes by every so often: it stays for a minute's worth of frames,
// so that it is not made again each time for a few kilobytes.
constexpr uint64_t kSpriteKeepFrames = 300;
constexpr uint64_t kSmallSpriteKeepFrames = 3600;
// A picture of this many bytes or more is large: a backdrop or a panel. It is also let go as soon as its screen has
// been left.
constexpr size_t kLargePictureBytes = 512 * 1024;

// Where fonts-dejavu-core puts its files; SNOWLANE_FONT_DIR overrides it for other layouts.
constexpr const char* kDefaultFontDir = "/usr/share/fonts/truetype/dejavu";

std::string FontPath(bool bold) {
    const char* dir = std::getenv("SNOWLANE_FONT_DIR");
    std::string base = dir && *dir ? dir : kDefaultFontDir;
    return base + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

Uint8 Channel8(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// A text's colour that has held this long is made into its picture, as a sprite's tint is.
constexpr uint64_t kTintSettleFrames = BakedCopies::kSettleFrames;

int OutlineWidth(int32_t fontSize) {
    return std::max(1, fontSize / 16);
}

SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, surface);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
}

/// A texture of a raster's pixels, which are in ARGB8888 order whatever the surface's format says.
SDL_Texture* MakeArgbTexture(SDL_Renderer* renderer, const SDL_Surface* surface) {
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, surface->w, surface->h);
    if (t && SDL_UpdateTexture(t, nullptr, surface->pixels, surface->pitch) != 0) {
        SDL_DestroyTexture(t);
        t = nullptr;
    }
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
}

} // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, const AssetTable& assets, std::string spriteDir)
    : m_renderer(renderer), m_assets(assets), m_spriteDir(std::move(spriteDir)) {
    if (!m_spriteDir.empty() && m_spriteDir.back() != '/') {
        m_spriteDir += '/';
    }
}

TextureCache::~TextureCache() {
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
    for (auto& [key, font] : m_fonts) {
        if (font) {
            TTF_CloseFont(font);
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

void TextureCache::FreeText(TextEntry& e) {
    if (e.picture.fill) {
        SDL_DestroyTexture(e.picture.fill);
    }
    if (e.picture.outline) {
        SDL_DestroyTexture(e.picture.outline);
    }
    e.picture = {};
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
    // Without threads a load waiting in the queue is missed too: the frame's missing pictures go to its front.
    if ((!e.tried || (e.background && !m_work.Threaded())) && m_deferMissing) {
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
        Raster raster = Rasterise(m_spriteDir + e.name + ".svg");
        Install(e, raster);
    }
    return &e;
}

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
        if (!e.tried) {
            e.tried = true;
            jobs.push_back({&e, m_spriteDir + e.name + ".svg", {}, false, false});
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

void TextureCache::LoadMissing() {
    for (SpriteEntry& e : m_sprites) {
        if (e.texture && e.drawn && e.drawnFrame + 1 == m_frame && !e.resizing && !e.staysOnChange && IsLarge(e)) {
            FreeSprite(e);
            e.leftBehind = true;
            e.leftFrame = m_frame;
        }
    }
    if (m_work.Threaded()) {
        LoadSprites(TakeMissing(), nullptr);
        return;
    }
    // On one thread the frame does not wait: its pictures go to the front of the queue, made within the frames'
    // budget, the first asked for first, and put in as they are done. Until then they are drawn as missing.
    const std::vector<Sprite> missing = TakeMissing();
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
}

void TextureCache::StartFrameBudget() {
    if (m_budgetFrame != m_frame) {
        m_budgetFrame = m_frame;
        m_budget.Start();
    }
}

void TextureCache::RunOnOneThread(FrameBudget budget) {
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
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Frames go on meanwhile: leave the game's own thread a core.
    const size_t workers = std::clamp<size_t>(cores > 1 ? cores - 1 : 1, 1, 3);
    for (Sprite s : sprites) {
        SpriteEntry* slot = Slot(s);
        if (!slot || m_assets.Sprites()[static_cast<size_t>(s.index)].loadOnFirstUse) {
            continue;
        }
        SpriteEntry& e = *slot;
        if (e.tried) {
            continue;
        }
        e.tried = true;
        e.background = true;
        ResizeJob job;
        job.index = static_cast<size_t>(s.index);
        job.name = e.name;
        job.path = m_spriteDir + e.name + ".svg";
        Queue(std::move(job), workers);
    }
}

std::vector<Sprite> TextureCache::TakeMissing() {
    std::vector<Sprite> out;
    out.swap(m_missing);
    return out;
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

void TextureCache::InstallResizes(bool wait) {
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
        done.swap(m_resizeDone);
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

_TTF_Font* TextureCache::Font(int32_t size, bool bold, int outline) {
    auto key = std::make_tuple(size, bold, outline);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) {
        return it->second;
    }
    const std::string path = FontPath(bold);
    TTF_Font* font = TTF_OpenFont(path.c_str(), size);
    if (!font) {
        if (!m_fontWarned) {
            m_fontWarned = true;
            Log::Warning("cannot open the font " + path + " (" + TTF_GetError() + "): texts are not drawn");
        }
    } else if (outline > 0) {
        TTF_SetFontOutline(font, outline);
    }
    m_fonts.emplace(key, font);
    return font;
}

bool TextureCache::HasFonts() {
    return Font(36, false, 0) != nullptr;
}

bool TextureCache::MakeText(TextEntry& e, bool bake) {
    FreeText(e);
    ++m_textsMade;
    const auto toPixels = [&](int virtualUnits) {
        return static_cast<int>(std::lround(static_cast<float>(virtualUnits) * e.pixelScale));
    };
    const int fontPx = std::max(1, toPixels(e.fontSize));
    const int wrapPx = e.wrapWidth > 0 ? std::max(1, toPixels(e.wrapWidth)) : 0;
    const int outline = e.outlined ? std::max(1, toPixels(OutlineWidth(e.fontSize))) : 0;
    int wrapAlign = TTF_WRAPPED_ALIGN_CENTER;
    if (e.align == static_cast<int32_t>(TextAlign::Left)) {
        wrapAlign = TTF_WRAPPED_ALIGN_LEFT;
    } else if (e.align == static_cast<int32_t>(TextAlign::Right)) {
        wrapAlign = TTF_WRAPPED_ALIGN_RIGHT;
    }
    const Rgb8 fillRgb = bake ? e.colours.fill : Rgb8{};
    const Rgb8 outlineRgb = bake ? e.colours.outline : Rgb8{};
    auto render = [&](int outlinePx, int wrap, Rgb8 rgb) -> SDL_Surface* {
        TTF_Font* font = Font(fontPx, e.bold, outlinePx);
        if (!font) {
            return nullptr;
        }
        TTF_SetFontWrappedAlign(font, wrapAlign);
        const bool multiLine = wrap > 0 || e.text.find('\n') != std::string::npos;
        const SDL_Color colour{rgb.r, rgb.g, rgb.b, 255};
        return multiLine ? TTF_RenderUTF8_Blended_Wrapped(font, e.text.c_str(), colour, static_cast<Uint32>(wrap))
                         : TTF_RenderUTF8_Blended(font, e.text.c_str(), colour);
    };
    SDL_Surface* fill = render(0, wrapPx, fillRgb);
    if (!fill) {
        return false;
    }
    e.picture.fill = MakeTexture(m_renderer, fill);
    e.picture.width = static_cast<float>(fill->w) / e.pixelScale;
    e.picture.height = static_cast<float>(fill->h) / e.pixelScale;
    SDL_FreeSurface(fill);
    if (outline > 0) {
        // The outline glyphs are wider by the outline on each side; wrapping them that much wider keeps the same
        // line breaks as the fill.
        SDL_Surface* ring = render(outline, wrapPx > 0 ? wrapPx + 2 * outline : 0, outlineRgb);
        if (ring) {
            e.picture.outline = MakeTexture(m_renderer, ring);
            e.picture.outlineWidth = static_cast<float>(outline) / e.pixelScale;
            SDL_FreeSurface(ring);
        }
    }
    e.picture.baked = bake;
    e.bakedColours = e.colours;
    return e.picture.fill != nullptr;
}

const TextureCache::TextPicture* TextureCache::TextFor(const Text& text, int wrapWidth, float pixelScale) {
    if (!(pixelScale > 0.0f)) {
        pixelScale = 1.0f;
    }
    if (text.Value().empty() || text.fontSize <= 0) {
        return nullptr;
    }
    TextEntry& e = m_texts[&text];
    e.lastUsed = m_frame;
    const bool outlined = text.outlineColor.a > 0.0f;
    const auto align = static_cast<int32_t>(text.alignment);
    const TextColours colours{{Channel8(text.color.r), Channel8(text.color.g), Channel8(text.color.b)},
                              {Channel8(text.outlineColor.r), Channel8(text.outlineColor.g),
                               Channel8(text.outlineColor.b)}};
    if (!e.picture.fill || colours != e.colours) {
        // A colour that held a while and changes once (a button's state) is baked again at once; one that changed
        // lately may be on its way somewhere (a tween): white glyphs are tinted when drawn until it holds again,
        // rather than a picture made every frame.
        e.bakeAtOnce = !e.picture.fill || m_frame - e.coloursSince >= kTintSettleFrames;
        e.colours = colours;
        e.coloursSince = m_frame;
    }
    const bool bake = m_bakeTints && (e.bakeAtOnce || m_frame - e.coloursSince >= kTintSettleFrames);
    const bool same = e.picture.fill && e.version == text.Version() && e.fontSize == text.fontSize &&
                      e.bold == text.bold && e.align == align && e.wrapWidth == wrapWidth && e.outlined == outlined &&
                      e.pixelScale == pixelScale && e.text == text.Value() && e.picture.baked == bake &&
                      (!bake || e.bakedColours == colours);
    if (same) {
        return &e.picture;
    }
    if (!m_work.Threaded()) {
        // On one thread a frame makes texts (one at least) only while its time for pictures lasts; the others keep
        // the picture they have, or none, for a frame or two.
        StartFrameBudget();
        if (m_textFrame == m_frame && !m_budget.Left()) {
            return e.picture.fill ? &e.picture : nullptr;
        }
        m_textFrame = m_frame;
    }
    e.version = text.Version();
    e.text = text.Value();
    e.fontSize = text.fontSize;
    e.bold = text.bold;
    e.align = align;
    e.wrapWidth = wrapWidth;
    e.pixelScale = pixelScale;
    e.outlined = outlined;
    return MakeText(e, bake) ? &e.picture : nullptr;
}

void TextureCache::EndFrame() {
    QueueResizes();
    InstallResizes(false);
    m_missedLastFrame = m_missedNow;
    m_missedNow = 0;
    ++m_frame;
    for (SpriteEntry& e : m_sprites) {
        if (e.texture && e.drawn && !e.resizing &&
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
