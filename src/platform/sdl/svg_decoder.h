#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct SDL_Surface;

namespace snow {

/// Turns checked SVG text into a picture with SDL_image's SVG decoder only (never whatever decoder the bytes look
/// like), with a time budget and a memory budget: a picture the decoder cannot finish in time fails instead of
/// hanging the load, one that wants too much memory fails instead of taking it. The rasteriser allocates nothing
/// while it draws, so nothing could stop it halfway through a shape: a costly picture is made in bands of rows
/// (see `SteppedSvgDecode`), none of which costs more than `kBandCost`, and a decode past its time is given up
/// between two bands, or at its next allocation within one. What was given up on has stopped when `Decode`
/// returns: no thread of it runs on, and nothing of it is kept. A picture asked for at a size where its drawing
/// cost is past `SvgLimits::kMaxDrawCost` is refused before any decoding.
class SvgDecoder {
public:
    /// What one band may cost at most, in the units of `SvgLimits::kMaxDrawCost` (elements times pixels): about a
    /// quarter of a second of a core at worst. A picture that costs less is made whole, as are the game's own but
    /// for its backdrops.
    static constexpr double kBandCost = 2.5e7;

    /// The picture at the SVG's own size, or scaled to fit `width` x `height` keeping its shape (when both are
    /// above 0), or null with `error` set. Call `CheckSvg` on `text` first. Runs on the calling thread.
    static SDL_Surface* Decode(std::string text, std::string& error, int width = 0, int height = 0);
    /// One decode of the whole picture as `Decode` would make it, under the memory budget and without bands; it is
    /// given up at an allocation once `givenUp` (may be empty; it must not allocate) says so. For a band.
    static SDL_Surface* DecodeOnce(const std::string& text, std::string& error, int width, int height,
                                   const std::function<bool()>& givenUp = {});

    static void SetBudget(std::chrono::milliseconds budget);
    [[nodiscard]] static std::chrono::milliseconds Budget();
    /// The clock the time budget is kept by, in milliseconds (the steady clock unless set; empty sets it back).
    static void SetClock(std::function<double()> clock);
    static void SetMemoryBudget(size_t bytes);
    /// How many single decodes (whole pictures or bands) have been run since start, given up on or not: the units
    /// of work that tests count.
    [[nodiscard]] static uint64_t DecodesRun();
    /// The message of a decode given up on for time.
    [[nodiscard]] static std::string OutOfTimeError();
};

} // namespace snow
