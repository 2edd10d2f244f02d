#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace snow {

/// Copies of pictures with what a software renderer would otherwise do to them at every draw made into their
/// pixels: a tint (several times the cost a pixel of a plain blend) and a stretch to a shape other than the
/// picture's own (which SDL does into a freshly allocated picture every time). A copy is made only once the same
/// has been drawn alike for a while (a fade or a tween keeps being done as it is drawn), and the copies are few and
/// small: the budget is a quarter of a large window.
class BakedCopies {
public:
    /// A tint, 8 bits a channel.
    struct Tint {
        uint8_t r = 255;
        uint8_t g = 255;
        uint8_t b = 255;
        uint8_t a = 255;
        bool operator==(const Tint&) const = default;
    };

    /// A turned draw as the copy holds it: the rectangle (output pixels within the copy) and how it is turned
    /// about its pivot (`pivotX` across, half its height down); none when `angle` is 0.
    struct Turn {
        double angle = 0.0;
        int flip = 0;
        float x = 0.0f;
        float y = 0.0f;
        float w = 0.0f;
        float h = 0.0f;
        float pivotX = 0.0f;
        bool operator==(const Turn&) const = default;
    };

    /// Frames a draw must be alike to be taken as holding: half a second, not a fade under way.
    static constexpr int kSettleFrames = 30;

    explicit BakedCopies(SDL_Renderer* renderer);
    ~BakedCopies();
    BakedCopies(const BakedCopies&) = delete;
    BakedCopies& operator=(const BakedCopies&) = delete;

    struct Copy {
        SDL_Texture* texture = nullptr;
        uint64_t serial = 0; ///< names the copy as a picture's serial names the picture, and never the same
    };
    /// `source` (the picture numbered `serial`, see `TextureCache::PictureSerial`) stretched to w x h pixels and
    /// tinted, or, given a `turn`, drawn turned into a copy of w x h pixels; none while it has not been asked for
    /// alike long enough, or when the budget is spent. A `stretched` one waits twice as long: a sprite drawn scaled
    /// is made at its drawn size meanwhile, unless its shape is not its picture's, and then that copy is not wanted.
    Copy Find(SDL_Texture* source, uint64_t serial, int w, int h, Tint tint, bool stretched,
              const Turn* turn = nullptr);
    /// Once a frame: drops what has not been asked for lately.
    void EndFrame();
    [[nodiscard]] size_t PicturesKept() const;
    /// How many copies were made since start.
    [[nodiscard]] uint64_t CopiesMade() const { return m_serials; }

private:
    struct Entry {
        uint64_t serial = 0; ///< of the picture copied: a texture made later at a freed one's address is another
        int w = 0;
        int h = 0;
        Tint tint;
        Turn turn;
        SDL_Texture* baked = nullptr;
        uint64_t bakedSerial = 0;
        int frames = 0; ///< frames in a row it was asked for
        uint64_t lastFrame = 0;
    };
    /// The copy drawn into a render target, moved into a texture whose pixels stay readable.
    SDL_Texture* ReadableCopy(SDL_Texture* drawn, int w, int h) const;
    SDL_Texture* Make(SDL_Texture* source, const Entry& e) const;
    void Free(Entry& e);

    SDL_Renderer* m_renderer;
    std::vector<Entry> m_entries;
    uint64_t m_frame = 1;
    uint64_t m_serials = 0;
    int64_t m_pixelsKept = 0;
};

} // namespace snow
