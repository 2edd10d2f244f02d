#pragma once

#include <cstdint>
#include <string>

struct SDL_Renderer;
struct SDL_Surface;

namespace snow {

/// A picture in memory with SDL's software renderer drawing into it: frames drawn without any display, the same
/// on every machine.
class OffscreenTarget {
public:
    /// The virtual screen's size by default.
    explicit OffscreenTarget(int width = 720, int height = 1280);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    [[nodiscard]] bool Ok() const { return m_renderer != nullptr; }
    [[nodiscard]] const std::string& Error() const { return m_error; }
    [[nodiscard]] SDL_Renderer* Renderer() const { return m_renderer; }
    /// What the renderer draws into.
    [[nodiscard]] SDL_Surface* Surface() const { return m_surface; }
    [[nodiscard]] int Width() const { return m_width; }
    [[nodiscard]] int Height() const { return m_height; }

    /// The colour of a pixel of the last frame as 0xAARRGGBB (drawing still queued is finished first).
    [[nodiscard]] uint32_t PixelAt(int x, int y) const;

private:
    int m_width;
    int m_height;
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::string m_error;
};

} // namespace snow
