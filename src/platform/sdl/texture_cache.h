#pragma once

#include <cstdint>
#include <functional>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <unordered_map>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/scene/asset_table.h"
#include "platform/time/work_queue.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct _TTF_Font;

namespace snow {

class SteppedSvgDecode;
class Text;

/// The pictures a renderer draws: sprites rasterised from their SVG files at native size, and again at the size
/// they are drawn once that holds (their alpha, a byte a pixel at native size, is read out for the first pointer
/// hit test that asks), and text textures that are made again only when their text, font or layout changes.
/// The cache and its letting go are in texture_cache.cpp, rasterising and the workers in texture_rasterise.cpp,
/// text pictures in text_pictures.cpp.
class TextureCache final : public SpritePixels {
public:
    /// `spriteDir` holds NAME.svg for every sprite name of `assets`.
    TextureCache(SDL_Renderer* renderer, const AssetTable& assets, std::string spriteDir);
    ~TextureCache() override;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    [[nodiscard]] const AssetTable& Assets() const { return m_assets; }

    /// Loads a sprite's picture now (the loading screen walks them all); false when its file cannot be read.
    bool LoadSprite(Sprite sprite);
    /// Loads many sprites at once, rasterising on worker threads; `progress(loaded so far)` runs on this thread
    /// after each, and loading stops when it returns false (the result is then false too).
    bool LoadSprites(const std::vector<Sprite>& sprites, const std::function<bool(size_t)>& progress);
    /// The sprite's texture for drawing, loaded on first use; null when there is none. A picture that has been
    /// drawn and is then not drawn for a while (its screen is gone) is let go, and loaded again when next drawn.
    [[nodiscard]] SDL_Texture* SpriteTexture(Sprite sprite);
    /// Whether the sprite's picture is in, without loading it.
    [[nodiscard]] bool IsLoaded(Sprite sprite) const {
        const auto i = static_cast<size_t>(sprite.index);
        return sprite.index >= 0 && i < m_sprites.size() && m_sprites[i].texture != nullptr;
    }
    /// Names the sprite's texture as it is now: a new number for every texture put in, never used again, so that a
    /// picture kept by texture addresses can tell a texture made later at a freed one's address; 0 for none.
    [[nodiscard]] uint64_t PictureSerial(Sprite sprite) const {
        const auto i = static_cast<size_t>(sprite.index);
        return sprite.index >= 0 && i < m_sprites.size() && m_sprites[i].texture ? m_sprites[i].serial : 0;
    }
    /// Whether every pixel of the sprite's picture is fully opaque (it may then be copied without blending).
    [[nodiscard]] bool IsOpaque(Sprite sprite) const;
    /// The size in pixels of the sprite's picture as rasterised at its own size (its texture may be another).
    [[nodiscard]] Vec2 PictureSize(Sprite sprite) const;
    /// Tells the size in output pixels at which the sprite was just drawn. A sprite drawn at one size other than
    /// its texture's for a few frames running is rasterised again at that size on a worker thread, so that it is
    /// copied pixel for pixel instead of scaled every frame; until then it is drawn scaled.
    void NoteDrawnSize(Sprite sprite, int width, int height);
    /// Waits for every rasterising at a drawn size that has been asked for and puts the results in (for tests).
    void FinishResizes();

    /// Loads these sprites on worker threads while frames go on; each is put in at the end of the frame in which it
    /// is ready. One drawn before then is loaded on the spot. Sprites loaded on first use only are left out.
    void LoadInBackground(const std::vector<Sprite>& sprites);
    /// The pictures of what may come next (see `FrameRenderer::PrefetchPictures`): each one not in is loaded on the
    /// worker threads as `LoadInBackground` does, backdrops loaded on first use included, and none is let go while
    /// this list is the latest or for a minute after it was replaced.
    void Prefetch(const std::vector<Sprite>& sprites);
    /// Waits for every background load (for tests and for shutting down cleanly).
    void FinishBackgroundLoads() { InstallResizes(true); }
    /// While on, a sprite that is not loaded yet is not loaded when asked for: it is noted, and drawn as missing.
    /// The first frame is drawn so to learn what it needs, which is then loaded at once on every core.
    void SetDeferMissing(bool defer) { m_deferMissing = defer; }
    [[nodiscard]] bool DefersMissing() const { return m_deferMissing; }
    /// The sprites noted while deferring, each once; the list is emptied.
    std::vector<Sprite> TakeMissing();
    [[nodiscard]] bool HasMissing() const { return !m_missing.empty(); }
    /// Loads the sprites noted while deferring, on every core. A frame that needs new pictures has most likely
    /// left a screen behind: the large pictures that the last frame drew and this one has not are let go first,
    /// so that the two screens' pictures are not all held at once. One that is drawn again soon after (it comes
    /// and goes by itself) is not let go so again. With a frame wait set, it waits for them only while that lasts;
    /// the rest go on behind the frames and are put in at the end of the frame in which they are ready. True when
    /// every picture noted is in (or failed), false when some are still being made (they are drawn as missing).
    bool LoadMissing();
    /// How long a frame may wait for the pictures it gathered (the window's frames: a slow picture must not hold
    /// the screen up); none, the default (headless runs and tests), waits for all of them, so that every frame
    /// drawn shows its pictures complete. The budget is begun at each wait.
    void SetFrameWait(std::optional<FrameBudget> wait) { m_frameWait = std::move(wait); }

    struct TextPicture {
        SDL_Texture* fill = nullptr;    ///< the glyphs, in the text's colour when `baked`, else white
        SDL_Texture* outline = nullptr; ///< the outline glyphs, likewise, or null
        float width = 0.0f;             ///< of the fill, in virtual units (pixels at the text's font size)
        float height = 0.0f;
        float outlineWidth = 0.0f; ///< the outline texture is this much larger on every side, in virtual units
        /// The glyphs hold the text's and the outline's colours (not their alpha), so that a text at full alpha is
        /// a plain blend; otherwise they are white and tinted when drawn.
        bool baked = false;
    };
    /// The picture of a text component laid out to wrap at `wrapWidth` (0: only at line breaks); null for an empty
    /// text or when no font could be opened.
    /// `pixelScale` is output pixels per virtual unit: the glyphs are made at the size they are drawn, so that they
    /// are copied, not scaled, and stay sharp in a large window.
    const TextPicture* TextFor(const Text& text, int wrapWidth, float pixelScale = 1.0f);
    /// Called once a frame: frees the pictures of sprites and texts that have not been drawn for a while.
    void EndFrame();
    /// Whether a colour that holds is made into the cached picture (a plain blend when drawn) rather than tinted
    /// every time it is drawn. On by default; off tints every draw (tests compare the two).
    void SetBakeTints(bool bake) { m_bakeTints = bake; }

    [[nodiscard]] float AlphaAt(Sprite sprite, float u, float v) const override;

    /// How many text pictures were made since start; tests use it to see that unchanged texts are reused.
    [[nodiscard]] uint64_t TextPicturesMade() const { return m_textsMade; }
    [[nodiscard]] size_t TextPicturesCached() const { return m_texts.size(); }
    /// How many pictures were decoded while a frame waited for them (loaded on first use, or gathered by a frame),
    /// since start: a screen change that shows this rising waited on its pictures.
    [[nodiscard]] uint64_t DecodesWaitedFor() const { return m_waitedDecodes; }
    [[nodiscard]] bool HasFonts();

    /// Makes every picture on the game's thread, as a build without threads does: the sprites that frames ask for
    /// and the background ones are made a band of rows at a time, and texts one at a time, only for as long as
    /// `budget` lasts each frame (always some), so that no frame waits for a whole screen of pictures; a frame
    /// draws what is not made yet as missing. Call before anything is loaded.
    void RunOnOneThread(FrameBudget budget);
    /// How many pictures the last frame wanted and went without, its budget spent (on one thread only).
    [[nodiscard]] size_t MissedLastFrame() const { return m_missedLastFrame; }
    /// The milliseconds a frame may give to pictures where there are no threads to make them on.
    static constexpr double kOneThreadBudgetMs = 6.0;
    /// Gives each frame from the next on `ms` for pictures (on one thread only: with threads nothing waits). A
    /// frame that draws a large picture put in at the end of the last one gives them no more than
    /// kOneThreadBudgetMs whatever was asked: the first draw of a new large texture is slow of itself.
    void SetFrameBudgetMs(double ms) { m_budgetMs = ms; }
    /// The milliseconds this frame gives to pictures.
    [[nodiscard]] double FrameBudgetMs() const;

private:
    struct SpriteEntry {
        std::string name;
        SDL_Texture* texture = nullptr;
        uint64_t serial = 0; ///< of the texture
        std::vector<uint8_t> alpha; ///< row by row, top first, once a hit test has asked for it
        bool alphaKept = false;
        int width = 0;
        int height = 0;
        bool opaque = false;
        bool tried = false;
        int textureW = 0; ///< the texture's own size, which a drawn-size raster changes
        int textureH = 0;
        int wantW = 0;    ///< the drawn size seen lately, and for how many frames in a row
        int wantH = 0;
        int wantFrames = 0;
        uint64_t wantFrame = ~uint64_t{0}; ///< the frame of the last note
        bool mixed = false;     ///< drawn at two sizes within that frame
        bool resizing = false;
        int resizes = 0; ///< drawn-size rasters asked for so far
        bool background = false; ///< being loaded on a worker thread, not yet put in
        bool first = false;      ///< without threads: queued ahead of the others, a frame waits for it
        bool drawn = false;      ///< since it was loaded; one loaded ahead and never drawn is kept for its first use
        uint64_t drawnFrame = 0;
        bool leftBehind = false; ///< let go by LoadMissing, at `leftFrame`
        uint64_t leftFrame = 0;
        bool staysOnChange = false; ///< came back soon after LoadMissing let it go
        bool wanted = false;        ///< on the latest list of pictures asked for ahead
        uint64_t wantedUntil = 0;   ///< kept until this frame since it left that list
    };
    /// A raster at a drawn size, made on the resizer thread.
    struct ResizeJob {
        size_t index = 0;
        std::string name;
        std::string path;
        int width = 0; ///< with height: the drawn size; 0 for the picture at its own size
        int height = 0;
        SDL_Surface* surface = nullptr;
        bool opaque = false;
        std::string error;
    };
    /// A colour as drawn, 8 bits a channel, without its alpha.
    struct Rgb8 {
        uint8_t r = 255;
        uint8_t g = 255;
        uint8_t b = 255;
        bool operator==(const Rgb8&) const = default;
    };
    struct TextColours {
        Rgb8 fill;
        Rgb8 outline;
        bool operator==(const TextColours&) const = default;
    };
    struct TextEntry {
        uint32_t version = 0;
        std::string text;
        int32_t fontSize = 0;
        bool bold = false;
        int32_t align = 0;
        int wrapWidth = 0;
        float pixelScale = 1.0f;
        bool outlined = false;
        TextColours colours;       ///< the colours asked for lately, and the frame since which they hold
        uint64_t coloursSince = 0;
        bool bakeAtOnce = true;    ///< the colours changed after holding a while: made into the picture at once
        TextColours bakedColours;  ///< what the picture holds when baked
        TextPicture picture;
        uint64_t lastUsed = 0;
    };

    /// A picture rasterised from its file, not yet a texture. Its pixels are in ARGB8888 order, whatever the
    /// surface's format says.
    struct Raster {
        SDL_Surface* surface = nullptr;
        bool opaque = false;
        std::vector<uint8_t> alpha; ///< when asked for
        std::string error;
    };

    /// The sprite's entry, emptied first when the handle now names another picture; null for none. Loads nothing.
    SpriteEntry* Slot(Sprite sprite) const;
    /// The sprite's entry, its picture loaded now unless loading is deferred.
    SpriteEntry* Entry(Sprite sprite) const;
    /// Safe on any thread: touches nothing of the cache.
    static Raster Rasterise(const std::string& path, bool withAlpha = false);
    static SDL_Surface* RasteriseAt(const std::string& path, int width, int height);
    /// The decoder's picture (taken) in the cache's layout, with its opacity, and its alpha when asked for.
    static Raster RasterFrom(SDL_Surface* loaded, const std::string& path, bool withAlpha);
    /// The decoder's picture (taken) made exactly `width` x `height` where it rounded a pixel up; null if it cannot.
    static SDL_Surface* SizedFrom(SDL_Surface* loaded, int width, int height);
    /// Reads and checks an SVG file; false with `error` set when it cannot be decoded.
    static bool ReadChecked(const std::string& path, std::string& text, std::string& error);
    /// Reads, checks and decodes an SVG file (0 x 0: at its own size); null with `error` set when it cannot.
    static SDL_Surface* DecodeChecked(const std::string& path, int width, int height, std::string& error);
    void QueueResizes();
    /// Queues a picture to be made (at the back, or `first`, ahead of all).
    void Queue(ResizeJob job, size_t workers, bool first = false);
    /// One step of making a queued picture on the game's thread; true when it is done and handed in.
    bool MakeStep(ResizeJob& job, std::unique_ptr<SteppedSvgDecode>& decode);
    /// Whether a queued load at its own size is still to be made: not put in meanwhile, nor done and waiting.
    bool StillWanted(const ResizeJob& job);
    /// Hands a made picture in, to be put in at the end of a frame.
    void Hand(ResizeJob job);
    /// Puts in what the workers finished: everything once all is done (`wait`), or what is done now, about a
    /// backdrop's worth a frame unless `all`.
    void InstallResizes(bool wait, bool all = false);
    /// Makes the gathered pictures on every core and waits for them within the frame wait.
    bool LoadMissingWithin(const std::vector<Sprite>& missing, FrameBudget& wait);
    /// Logs the pictures a frame waits for.
    void NoteWait(const std::vector<Sprite>& sprites) const;
    /// Rasterises a queued picture (on a worker, or on this thread without threads) and hands it in.
    void Make(ResizeJob job);
    /// Begins this frame's budget for pictures at its first picture work.
    void StartFrameBudget();
    void Install(SpriteEntry& e, Raster& raster) const;
    void FreeSprite(SpriteEntry& e) const;
    [[nodiscard]] static bool IsLarge(const SpriteEntry& e);
    /// Whether it is asked for ahead, so not to be let go.
    [[nodiscard]] bool IsWanted(const SpriteEntry& e) const { return e.wanted || e.wantedUntil > m_frame; }
    /// Queues the sprite's picture on the workers unless it is in or on its way.
    void QueueBackground(Sprite s, SpriteEntry& e);
    static void FreeText(TextEntry& e);
    _TTF_Font* Font(int32_t size, bool bold, int outline);
    bool MakeText(TextEntry& e, bool bake);

    SDL_Renderer* m_renderer;
    const AssetTable& m_assets;
    std::string m_spriteDir;
    // Loading on first use happens behind const hit tests too.
    mutable std::vector<SpriteEntry> m_sprites;
    std::unordered_map<const Text*, TextEntry> m_texts;
    /// One font object per weight and per outlined or not, set to each size and outline as it is used: every
    /// size opened on its own held its own copy of the font's tables and shaping data (hundreds of kilobytes
    /// each, and a game shows texts at a score of sizes).
    struct FontSlot {
        _TTF_Font* font = nullptr; ///< null when it could not be opened
        int32_t size = 0;
        int outline = 0;
    };
    std::map<std::pair<bool, bool>, FontSlot> m_fonts;
    uint64_t m_frame = 0;
    uint64_t m_textsMade = 0;
    mutable uint64_t m_serials = 0;
    mutable uint64_t m_waitedDecodes = 0;

    bool m_deferMissing = false;
    mutable std::vector<Sprite> m_missing;
    std::vector<Sprite> m_prefetch; ///< asked for ahead, queued at the end of the frame
    std::mutex m_resizeMutex;
    std::condition_variable m_resizeWake;
    std::vector<ResizeJob> m_resizeDone;
    size_t m_resizesOut = 0; ///< queued or being made, not yet put in
    bool m_fontWarned = false;
    bool m_bakeTints = true;
    FrameBudget m_budget{kOneThreadBudgetMs};
    double m_budgetMs = kOneThreadBudgetMs; ///< asked for by SetFrameBudgetMs
    uint64_t m_largeInFrame = ~uint64_t{0}; ///< the frame that draws the last large picture put in first
    uint64_t m_budgetFrame = ~uint64_t{0};
    uint64_t m_textFrame = ~uint64_t{0}; ///< the last frame that made a text picture
    std::optional<FrameBudget> m_frameWait;
    size_t m_missedNow = 0;
    size_t m_missedLastFrame = 0;
    /// Last, so that they go first: their jobs use the members above. The pictures a frame waits for are made
    /// on every core, apart from the loads behind the frames, which leave the game's own thread cores to run on.
    WorkQueue m_frameWork;
    WorkQueue m_work;
};

} // namespace snow
