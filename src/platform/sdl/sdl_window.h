#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/sdl/gl_probe.h"
#include "platform/sdl/letterbox.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;
union SDL_Event;

namespace snow {

enum class RendererChoice { Automatic, Gpu, Software };

struct WindowSettings {
    std::string title = "Snowlane";
    RendererChoice renderer = RendererChoice::Automatic;
    bool vsync = true;
    int width = 0; ///< with height: the window's size at start; 0 fits it to the display
    int height = 0;
    GlProbeConfig glProbe; ///< how the automatic choice finds out what OpenGL would draw with
    /// A software renderer draws into shared memory that the game puts on an X screen itself (no heap allocation
    /// per frame) where that works; false, or anywhere else, SDL's window framebuffer is used.
    bool sharedMemoryPresent = true;
};

class SharedMemoryPresent;

/// The game's portrait window and the renderer that draws into it. At start the window is as large as the display
/// allows in the virtual screen's shape; it may be resized and switched to full screen.
class SdlWindow {
public:
    explicit SdlWindow(const WindowSettings& settings);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    [[nodiscard]] bool Ok() const { return m_renderer != nullptr; }
    [[nodiscard]] const std::string& Error() const { return m_error; }
    [[nodiscard]] SDL_Window* Window() const { return m_window; }
    [[nodiscard]] SDL_Renderer* Renderer() const { return m_renderer; }
    /// SDL's name of the renderer in use ("opengl", "software"...), and why it was chosen.
    [[nodiscard]] const std::string& RendererName() const { return m_rendererName; }
    [[nodiscard]] const std::string& RendererReason() const { return m_reason; }
    [[nodiscard]] bool VsyncActive() const { return m_vsync; }
    /// Whether the frames are put on the screen through the game's own shared memory, not SDL's framebuffer.
    [[nodiscard]] bool PresentsThroughSharedMemory() const { return m_shared != nullptr; }
    /// Where the game's own rows may draw a frame's pixels: the shared picture of the moment (a resize gives a new
    /// one), asked once a frame. Empty where SDL's framebuffer is used: the renderer then finds the window's surface.
    [[nodiscard]] std::function<SDL_Surface*()> OutputSurface() const;
    /// The display's refresh rate in frames per second (60 when unknown).
    [[nodiscard]] int RefreshRate() const;

    /// Shows the SVG picture as the window's icon, checked and decoded as sprites are; false when it cannot be.
    bool SetIcon(const std::string& path);

    void ToggleFullscreen();
    [[nodiscard]] bool IsFullscreen() const;
    void Present();

    /// The virtual screen's mapping onto the window in window coordinates (those of mouse events).
    [[nodiscard]] Letterbox WindowLetterbox() const;

    /// Whether an OpenGL renderer string names a software rasteriser rather than a GPU.
    static bool IsSoftwareGl(const std::string& glRenderer);

private:
    bool CreateRenderer(const WindowSettings& settings);
    /// The software renderer over the game's own shared memory; false (and why, in the reason) where it cannot be.
    bool CreateSharedMemoryRenderer();
    /// Gives the shared surface the window's size in pixels, and the renderer its whole area.
    void FollowWindowSize();
    static int OnEvent(void* self, SDL_Event* event);

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::unique_ptr<SharedMemoryPresent> m_shared;
    std::string m_rendererName;
    std::string m_reason;
    std::string m_error;
    bool m_vsync = false;
    /// Full screen made by hand where SDL's cannot work (X without a window manager), and the window it replaced.
    struct Placement {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
    };
    bool m_coversDisplay = false;
    Placement m_windowed;
};

} // namespace snow
