#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace snow {

/// Pictures with a tint that holds made into their pixels, and translucent rectangles made into pictures, so that a
/// software renderer draws them with its plain blend, several times cheaper a pixel than a tinted draw or a blended
/// fill. A tint or a rectangle is made into a picture only once it has been drawn alike for a while (a fade keeps
/// being tinted as it is drawn), and the copies are few and small: the budget is a quarter of a large window.
class TintCache {
public:
    /// A tint, 8 bits a channel.
    struct Tint {
        uint8_t r = 255;
        uint8_t g = 255;
        uint8_t b = 255;
        uint8_t a = 255;
        bool operator==(const Tint&) const = default;
    };

    /// Frames a tint must be drawn alike to be taken as holding: half a second, not a fade under way.
    static constexpr int kSettleFrames = 30;

    explicit TintCache(SDL_Renderer* renderer);
    ~TintCache();
    TintCache(const TintCache&) = delete;
    TintCache& operator=(const TintCache&) = delete;

    /// `source` (w x h pixels) tinted, or a rectangle of w x h pixels in the tint when `source` is null; null while
    /// it has not been asked for alike long enough, or when it is not worth keeping.
    SDL_Texture* Find(SDL_Texture* source, int w, int h, Tint tint);
    /// Once a frame: drops what has not been asked for lately. A changed `sourceGeneration` means source pictures
    /// were freed, so that an address may now be another picture's: every copy of a picture goes.
    void EndFrame(uint64_t sourceGeneration);
    /// Counts copies freed: a copy made later may reuse a freed one's address.
    [[nodiscard]] uint64_t Generation() const { return m_generation; }
    [[nodiscard]] size_t PicturesKept() const;

private:
    struct Entry {
        SDL_Texture* source = nullptr;
        int w = 0;
        int h = 0;
        Tint tint;
        SDL_Texture* baked = nullptr;
        int frames = 0; ///< frames in a row it was asked for
        uint64_t lastFrame = 0;
    };
    SDL_Texture* Make(const Entry& e) const;
    void Free(Entry& e);

    SDL_Renderer* m_renderer;
    std::vector<Entry> m_entries;
    uint64_t m_frame = 1;
    uint64_t m_sourceGeneration = 0;
    uint64_t m_generation = 0;
    int64_t m_pixelsKept = 0;
};

} // namespace snow
