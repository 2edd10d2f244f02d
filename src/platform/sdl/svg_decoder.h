#pragma once

#include <chrono>
#include <cstddef>
#include <string>

struct SDL_Surface;

namespace snow {

/// Turns checked SVG text into a picture with SDL_image's SVG decoder only (never whatever decoder the bytes look
/// like), on a thread of its own with a time budget and a memory budget: a picture the decoder cannot finish in time
/// fails instead of hanging the load, one that wants too much memory fails instead of taking it. A decode given up
/// on is stopped at its next allocation, or left to finish on its own (what the check and the cost bound here let
/// through draws within a few seconds of a core), and its result thrown away. A picture asked for at a size where
/// its drawing cost is past `SvgLimits::kMaxDrawCost` is refused before any decoding.
class SvgDecoder {
public:
    /// The picture at the SVG's own size, or scaled to fit `width` x `height` keeping its shape (when both are
    /// above 0), or null with `error` set. Call `CheckSvg` on `text` first.
    static SDL_Surface* Decode(std::string text, std::string& error, int width = 0, int height = 0);

    static void SetBudget(std::chrono::milliseconds budget);
    [[nodiscard]] static std::chrono::milliseconds Budget();
    static void SetMemoryBudget(size_t bytes);
    /// Decodes given up on that are still running.
    [[nodiscard]] static size_t AbandonedRunning();
};

} // namespace snow
