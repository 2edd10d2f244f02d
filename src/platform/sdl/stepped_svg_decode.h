#pragma once

#include <cstddef>
#include <string>

struct SDL_Surface;

namespace snow {

class FrameBudget;

/// An SVG picture made a band of rows at a time: each band is a decode of its own (through SvgDecoder, with its
/// memory budget) of the same picture seen through a window cut to the band's rows. A game without threads makes a
/// large picture so over several frames and no frame holds a whole one; everywhere, a costly picture is so made in
/// pieces that can be given up between. The picture comes out in the size and layout that one decode of the whole
/// makes.
class SteppedSvgDecode {
public:
    /// `text` has passed CheckSvg. With `width` and `height` above 0 the picture is scaled to fit them keeping its
    /// shape, as SvgDecoder::Decode does; otherwise it is made at its own size.
    /// How a band is cut: at most `kBandPixels` pixels (and `SvgDecoder::kBandCost`), or as large as that cost
    /// allows, so that a cheap picture is one band.
    enum Bands { kByPixels, kByCost };

    /// With `stopAt`, a band is also given up at an allocation once that budget is spent (that budget must
    /// outlive this); without, each band is made to its end.
    SteppedSvgDecode(std::string text, int width, int height, Bands bands = kByPixels,
                     const FrameBudget* stopAt = nullptr);
    ~SteppedSvgDecode();
    SteppedSvgDecode(const SteppedSvgDecode&) = delete;
    SteppedSvgDecode& operator=(const SteppedSvgDecode&) = delete;

    /// Makes bands while `budget` has time left, at least one; true once the picture is done or has failed.
    bool Step(const FrameBudget& budget);
    [[nodiscard]] bool Done() const { return m_done; }
    /// The picture (the caller frees it), or null with `error` set; once, after Step said done.
    SDL_Surface* Take(std::string& error);

    /// About how many pixels one band holds, cut by pixels.
    static constexpr int kBandPixels = 64 * 1024;
    /// The rows a band holds in a picture `width` pixels wide of `elements` elements (at least one).
    [[nodiscard]] static int BandRows(Bands bands, size_t elements, int width);

private:
    /// The SVG text for the rows [first, first + rows) of the output.
    [[nodiscard]] std::string BandText(int first, int rows) const;
    bool Fail(std::string error);
    /// One decode through SvgDecoder, given up at an allocation once `m_stopAt` is spent.
    SDL_Surface* DecodeOnce(const std::string& text, std::string& error, int width, int height) const;

    std::string m_text;
    size_t m_rootEnd = 0;   ///< where the root element's attributes end (its '>' or "/>")
    std::string m_rootRest; ///< the root's other attributes, without width, height and viewBox
    float m_view[4] = {0, 0, 0, 0};
    float m_outWidth = 0.0f; ///< the output's width in pixels before rounding up
    int m_width = 0;         ///< the output's size in pixels
    int m_height = 0;
    int m_bandRows = 0;
    int m_nextRow = 0;
    bool m_whole = false; ///< one decode of the whole picture (it cannot be cut in bands exactly)
    int m_askWidth = 0;
    int m_askHeight = 0;
    const FrameBudget* m_stopAt = nullptr;
    SDL_Surface* m_surface = nullptr;
    std::string m_error;
    bool m_done = false;
};

} // namespace snow
