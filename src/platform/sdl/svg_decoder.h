#pragma once

#include <chrono>
#include <cstddef>
#include <string>

struct SDL_Surface;

namespace snow {

/// Turns checked SVG text into a picture with SDL_image's SVG decoder only (never whatever decoder the bytes look
/// like), on a thread of its own with a time budget: a picture the decoder cannot finish in time fails instead of
/// hanging the load. Such a decode is left to finish on its own and throws its result away.
class SvgDecoder {
public:
    /// The picture at the SVG's own size, or scaled to fit `width` x `height` keeping its shape (when both are
    /// above 0), or null with `error` set. Call `CheckSvg` on `text` first.
    static SDL_Surface* Decode(std::string text, std::string& error, int width = 0, int height = 0);

    static void SetBudget(std::chrono::milliseconds budget);
    [[nodiscard]] static std::chrono::milliseconds Budget();
    /// Decodes given up on that are still running.
    [[nodiscard]] static size_t AbandonedRunning();
};

} // namespace snow
