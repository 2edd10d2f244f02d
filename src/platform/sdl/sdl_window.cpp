#include "platform/sdl/sdl_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SNOWLANE_HAS_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "platform/assets/svg_check.h"
#include "platform/sdl/shared_memory_present.h"
#include "platform/sdl/svg_decoder.h"
#include "platform/storage/bounded_read.h"

namespace snow {

namespace {

/// The largest window of the virtual screen's shape that fits the display's usable area with some margin for the
/// window's frame and title, and no larger than the virtual screen itself: pictures are made at that size, so a
/// larger window would only blur them (and cost a software renderer a scaling pass on every picture).
SDL_Point StartSize() {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        return {450, 800};
    }
    constexpr int kFrameMargin = 64;
    int h = std::max(320, std::min({usable.h - kFrameMargin, usable.h * 95 / 100, 1280}));
    int w = h * 9 / 16;
    if (w > usable.w * 95 / 100) {
        w = usable.w * 95 / 100;
        h = w * 16 / 9;
    }
    return {w, h};
}

/// Whether SDL's full screen can work here: on X it needs a window manager (one that names itself on the root
/// window); elsewhere SDL is trusted.
bool CanGoFullscreen(SDL_Window* window) {
#if defined(SNOWLANE_HAS_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &left, &data);
    const bool found = status == Success && data != nullptr && count == 1;
    if (data) {
        XFree(data);
    }
    return found;
#else
    (void)window;
    return true;
#endif
}

} // namespace

bool SdlWindow::IsSoftwareGl(const std::string& glRenderer) {
    std::string lower = glRenderer;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::array<const char*, 4> kSoftware{"llvmpipe", "softpipe", "swrast", "software rasterizer"};
    return std::any_of(kSoftware.begin(), kSoftware.end(),
                       [&](const char* s) { return lower.find(s) != std::string::npos; });
}

SdlWindow::SdlWindow(const WindowSettings& settings) {
    // No GL calls of our own go between SDL's, so it may batch whatever renderer is chosen.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Without a display SDL falls back to drawing windows nowhere; unless that was asked for, there is no window.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) && !(asked && *asked)) {
        m_error = std::string("no display (SDL found only its ") + driver + " video driver)";
        return;
    }
    const SDL_Point size =
        settings.width > 0 && settings.height > 0 ? SDL_Point{settings.width, settings.height} : StartSize();
    RendererChoice choice = settings.renderer;
    if (choice == RendererChoice::Automatic) {
        const GlProbeResult probe = ProbeGl(settings.glProbe);
        const std::string& gl = probe.renderer;
        if (probe.source == GlProbeResult::Source::NoGpuDevice) {
            choice = RendererChoice::Software;
            m_reason = "no GPU device, so any OpenGL is a software rasteriser";
        } else if (gl.empty()) {
            choice = RendererChoice::Software;
            m_reason = "no OpenGL";
        } else if (IsSoftwareGl(gl)) {
            choice = RendererChoice::Software;
            m_reason = "OpenGL is a software rasteriser (" + gl + ")";
        } else {
            choice = RendererChoice::Gpu;
            m_reason = "GPU: " + gl;
        }
        if (probe.source == GlProbeResult::Source::Cache) {
            m_reason += ", as found at an earlier start";
        }
    } else {
        m_reason = "asked for on the command line";
    }
    if (choice == RendererChoice::Software) {
        // A plain framebuffer, not a texture pushed through OpenGL: on a software GL that costs far more CPU.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
#ifdef __EMSCRIPTEN__
    // The 2D renderer draws without a depth buffer; a page's canvas with one at the device's pixels (1170 x 2079 on
    // a phone at ratio 3) would hold 10 MB more for nothing, and reallocate it at every resize.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
#endif
    m_window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!m_window) {
        m_error = std::string("cannot open a window: ") + SDL_GetError();
        return;
    }
    SDL_SetWindowMinimumSize(m_window, 180, 320);
    WindowSettings chosen = settings;
    chosen.renderer = choice;
    if (!CreateRenderer(chosen) && choice == RendererChoice::Gpu && settings.renderer == RendererChoice::Automatic) {
        m_reason += "; the GPU renderer failed, so software";
        chosen.renderer = RendererChoice::Software;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        CreateRenderer(chosen);
    }
    if (!m_renderer) {
        m_error = std::string("cannot make a renderer for the window: ") + SDL_GetError();
        return;
    }
    SDL_ShowWindow(m_window);
}

bool SdlWindow::CreateSharedMemoryRenderer() {
    std::string whyNot;
    m_shared = SharedMemoryPresent::Open(m_window, whyNot);
    if (m_shared) {
        m_renderer = SDL_CreateSoftwareRenderer(m_shared->Surface());
        if (!m_renderer) {
            whyNot = std::string("no renderer for it: ") + SDL_GetError();
            m_shared.reset();
        }
    }
    if (!m_shared) {
        m_reason += "; presented through SDL's framebuffer, not shared memory (" + whyNot + ")";
        return false;
    }
    m_reason += "; presented through shared memory";
    SDL_AddEventWatch(&SdlWindow::OnEvent, this);
    return true;
}

std::function<SDL_Surface*()> SdlWindow::OutputSurface() const {
    if (!m_shared) {
        return {};
    }
    return [shared = m_shared.get()] { return shared->Surface(); };
}

int SdlWindow::OnEvent(void* self, SDL_Event* event) {
    auto* window = static_cast<SdlWindow*>(self);
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
        event->window.windowID == SDL_GetWindowID(window->m_window)) {
        window->FollowWindowSize();
    }
    return 0;
}

void SdlWindow::FollowWindowSize() {
    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(m_window, &w, &h);
    SDL_Surface* surface = m_shared->Surface();
    if ((w != surface->w || h != surface->h) && m_shared->Resize(w, h)) {
        // Drawing reaches the whole new picture; queued drawing went out with the last present.
        SDL_RenderSetViewport(m_renderer, nullptr);
    }
}

bool SdlWindow::CreateRenderer(const WindowSettings& settings) {
    if (settings.renderer == RendererChoice::Software && settings.sharedMemoryPresent) {
        CreateSharedMemoryRenderer();
    }
    Uint32 flags = settings.renderer == RendererChoice::Software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    if (settings.vsync && settings.renderer == RendererChoice::Gpu) {
        flags |= SDL_RENDERER_PRESENTVSYNC;
    }
    if (!m_renderer) {
        m_renderer = SDL_CreateRenderer(m_window, -1, flags);
    }
    if (!m_renderer) {
        return false;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(m_renderer, &info) == 0) {
        m_rendererName = info.name ? info.name : "";
        // SDL may report vsync for its software renderer, which has none to wait on.
        m_vsync = settings.renderer == RendererChoice::Gpu && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    return true;
}

SdlWindow::~SdlWindow() {
    if (m_shared) {
        SDL_DelEventWatch(&SdlWindow::OnEvent, this);
    }
    if (m_renderer) {
        SDL_DestroyRenderer(m_renderer);
    }
    m_shared.reset(); // after the renderer that draws into it
    if (m_window) {
        SDL_DestroyWindow(m_window);
    }
}

int SdlWindow::RefreshRate() const {
    SDL_DisplayMode mode{};
    const int display = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
    if (SDL_GetCurrentDisplayMode(std::max(display, 0), &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return 60;
}

bool SdlWindow::SetIcon(const std::string& path) {
    if (!m_window) {
        return false;
    }
    std::string text;
    if (ReadRegularFile(path, SvgLimits::kMaxBytes, text) != ReadStatus::Ok || !CheckSvg(text).Ok()) {
        return false;
    }
    std::string error;
    SDL_Surface* icon = SvgDecoder::Decode(std::move(text), error);
    if (!icon) {
        return false;
    }
    SDL_SetWindowIcon(m_window, icon);
    SDL_FreeSurface(icon);
    return true;
}

bool SdlWindow::IsFullscreen() const {
    return m_coversDisplay || (m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0);
}

void SdlWindow::ToggleFullscreen() {
    if (!m_window) {
        return;
    }
    if (m_coversDisplay) {
        m_coversDisplay = false;
        SDL_SetWindowBordered(m_window, SDL_TRUE);
        SDL_SetWindowSize(m_window, m_windowed.w, m_windowed.h);
        SDL_SetWindowPosition(m_window, m_windowed.x, m_windowed.y);
        return;
    }
    if (IsFullscreen()) {
        SDL_SetWindowFullscreen(m_window, 0);
        return;
    }
    if (!CanGoFullscreen(m_window)) {
        // Without a window manager SDL's request changes nothing on the screen (or only SDL's idea of the size);
        // a window without borders over the whole display is what the player asked for.
        SDL_Rect display{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(m_window)), &display) == 0) {
            SDL_GetWindowPosition(m_window, &m_windowed.x, &m_windowed.y);
            SDL_GetWindowSize(m_window, &m_windowed.w, &m_windowed.h);
            m_coversDisplay = true;
            SDL_SetWindowBordered(m_window, SDL_FALSE);
            SDL_SetWindowPosition(m_window, display.x, display.y);
            SDL_SetWindowSize(m_window, display.w, display.h);
        }
        return;
    }
    SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlWindow::Present() {
    if (!m_renderer) {
        return;
    }
    if (!m_shared) {
        SDL_RenderPresent(m_renderer);
        return;
    }
    // The drawing SDL queued goes into the shared pixels; then the server copies them to the window.
    SDL_RenderFlush(m_renderer);
    m_shared->Present();
    // A size change that came without its event (none is lost on X, but the next frame must fit the window).
    FollowWindowSize();
}

Letterbox SdlWindow::WindowLetterbox() const {
    int w = 0;
    int h = 0;
    if (m_window) {
        SDL_GetWindowSize(m_window, &w, &h);
    }
    return {static_cast<float>(w), static_cast<float>(h)};
}

} // namespace snow
