#include "platform/sdl/shared_memory_present.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/diagnostics/log.h"

#if defined(SNOWLANE_HAS_XSHM) && defined(SDL_VIDEO_DRIVER_X11)
#define SNOWLANE_SHM_PRESENT 1
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace snow {

#ifdef SNOWLANE_SHM_PRESENT

namespace {

// How long a present waits for the server's copy by reading the fence before it asks the server with a round trip;
// the server takes about a millisecond for a 720 x 1280 frame on an idle machine.
constexpr auto kFenceBound = std::chrono::milliseconds(50);
constexpr auto kFenceNap = std::chrono::microseconds(50);
constexpr int kFenceSpins = 200;
// The fence picture is 24 bits deep: frame numbers go round within them, never 0 (the fence's first value).
constexpr uint32_t kSerialRange = 0xFFFFFF;

int g_xError = 0;
int CatchXError(Display* /*display*/, XErrorEvent* event) {
    g_xError = event->error_code;
    return 0;
}

/// Runs `requests` and waits for the server to have handled them; false when one failed. A server says that only
/// later, as an error event, which would otherwise end the game.
template <typename Requests>
bool WithoutXError(Display* display, Requests requests) {
    XSync(display, False);
    g_xError = 0;
    auto* previous = XSetErrorHandler(CatchXError);
    const bool sent = requests();
    XSync(display, False);
    XSetErrorHandler(previous);
    return sent && g_xError == 0;
}

/// A segment of shared memory, attached by the server too. Once both have it, it is marked for removal, so that no
/// segment outlives the game, whatever way it ends.
struct Segment {
    XShmSegmentInfo info{};
    bool attached = false;

    bool Make(Display* display, size_t bytes) {
        info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (info.shmid < 0) {
            return false;
        }
        void* at = shmat(info.shmid, nullptr, 0);
        if (at == reinterpret_cast<void*>(-1)) {
            shmctl(info.shmid, IPC_RMID, nullptr);
            info.shmid = -1;
            return false;
        }
        info.shmaddr = static_cast<char*>(at);
        info.readOnly = False;
        // A remote server, or one that may not map the game's memory, refuses it.
        attached = WithoutXError(display, [&] { return XShmAttach(display, &info) != 0; });
        shmctl(info.shmid, IPC_RMID, nullptr);
        if (!attached) {
            Drop(display);
        }
        return attached;
    }

    void Drop(Display* display) {
        if (attached) {
            XShmDetach(display, &info);
            attached = false;
        }
        if (info.shmaddr) {
            shmdt(info.shmaddr);
            info.shmaddr = nullptr;
        }
        info.shmid = -1;
    }
};

} // namespace

struct SharedMemoryPresent::X {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    Segment pixels;
    Segment fenceMemory;
    Pixmap fence = 0;
    GC fenceGc = nullptr;
    bool roundTrips = false; ///< the fence never showed: every present waits with a round trip instead
};

SharedMemoryPresent::SharedMemoryPresent() : m_x(std::make_unique<X>()) {}

SharedMemoryPresent::~SharedMemoryPresent() {
    X& x = *m_x;
    if (!x.display) {
        return;
    }
    DropImage();
    if (m_surface) {
        SDL_FreeSurface(m_surface);
    }
    if (x.fence) {
        XFreePixmap(x.display, x.fence);
    }
    if (x.fenceGc) {
        XFreeGC(x.display, x.fenceGc);
    }
    if (x.gc) {
        XFreeGC(x.display, x.gc);
    }
    x.fenceMemory.Drop(x.display);
    XFlush(x.display);
}

std::unique_ptr<SharedMemoryPresent> SharedMemoryPresent::Open(SDL_Window* window, std::string& whyNot) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        whyNot = "not an X display";
        return nullptr;
    }
    Display* display = info.info.x11.display;
    int major = 0;
    int minor = 0;
    Bool pictures = False;
    if (!XShmQueryExtension(display) || !XShmQueryVersion(display, &major, &minor, &pictures)) {
        whyNot = "the X server has no shared memory extension";
        return nullptr;
    }
    if (!pictures || XShmPixmapFormat(display) != ZPixmap) {
        whyNot = "the X server keeps no pictures in shared memory";
        return nullptr;
    }
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes) || !attributes.visual) {
        whyNot = "the window's format is unknown";
        return nullptr;
    }
    const Visual* v = attributes.visual;
    if (v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF || attributes.depth != 24) {
        whyNot = "the window's format is not 24-bit RGB without alpha";
        return nullptr;
    }
    std::unique_ptr<SharedMemoryPresent> present(new SharedMemoryPresent());
    X& x = *present->m_x;
    x.display = display;
    x.window = info.info.x11.window;
    x.visual = attributes.visual;
    x.depth = attributes.depth;
    x.gc = XCreateGC(display, x.window, 0, nullptr);

    // The fence: one pixel the server writes frame numbers into, read by the game from the memory itself.
    if (!x.fenceMemory.Make(display, 4096)) {
        whyNot = "the X server cannot share memory with the game (a remote display?)";
        return nullptr;
    }
    *reinterpret_cast<uint32_t*>(x.fenceMemory.info.shmaddr) = 0;
    const bool made = WithoutXError(display, [&] {
        x.fence = XShmCreatePixmap(display, x.window, x.fenceMemory.info.shmaddr, &x.fenceMemory.info, 1, 1,
                                   static_cast<unsigned>(x.depth));
        x.fenceGc = x.fence ? XCreateGC(display, x.fence, 0, nullptr) : nullptr;
        return x.fenceGc != nullptr;
    });
    if (!made) {
        // Neither is the server's to free now: asking would be another error.
        x.fence = 0;
        x.fenceGc = nullptr;
        whyNot = "the X server cannot make a picture in shared memory";
        return nullptr;
    }

    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    if (!present->MakeImage(std::max(w, 1), std::max(h, 1))) {
        whyNot = "the screen's pictures are not 32-bit little-endian RGB, or no shared memory is left";
        return nullptr;
    }
    // The frame numbers reach the fence: a server that keeps such pictures elsewhere falls back at once.
    present->Present();
    if (x.roundTrips) {
        whyNot = "the X server does not draw into shared pictures where the game can see it";
        return nullptr;
    }
    return present;
}

bool SharedMemoryPresent::MakeImage(int width, int height) {
    X& x = *m_x;
    XImage* image = XShmCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, nullptr, nullptr,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    const bool littleEndian = SDL_BYTEORDER == SDL_LIL_ENDIAN;
    if (!image || image->bits_per_pixel != 32 || image->byte_order != (littleEndian ? LSBFirst : MSBFirst)) {
        if (image) {
            XDestroyImage(image);
        }
        return false;
    }
    Segment pixels;
    if (!pixels.Make(x.display, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height))) {
        XDestroyImage(image);
        return false;
    }
    image->data = pixels.info.shmaddr;
    image->obdata = reinterpret_cast<char*>(&x.pixels.info);
    DropImage();
    x.pixels = pixels;
    x.image = image;
    if (!m_surface) {
        m_surface = SDL_CreateRGBSurfaceWithFormatFrom(image->data, width, height, 32, image->bytes_per_line,
                                                       SDL_PIXELFORMAT_ARGB8888);
        return m_surface != nullptr;
    }
    // The renderer holds this surface: it keeps it and only sees new pixels.
    m_surface->pixels = image->data;
    m_surface->w = width;
    m_surface->h = height;
    m_surface->pitch = image->bytes_per_line;
    SDL_SetClipRect(m_surface, nullptr);
    return true;
}

void SharedMemoryPresent::DropImage() {
    X& x = *m_x;
    if (x.image) {
        x.image->data = nullptr; // shared memory, not the image's to free
        XDestroyImage(x.image);
        x.image = nullptr;
    }
    x.pixels.Drop(x.display);
}

bool SharedMemoryPresent::Resize(int width, int height) {
    if (!m_surface || width <= 0 || height <= 0) {
        return false;
    }
    if (width == m_surface->w && height == m_surface->h) {
        return true;
    }
    return MakeImage(width, height);
}

bool SharedMemoryPresent::WaitFor(uint32_t serial) const {
    const auto* fence = reinterpret_cast<const uint32_t*>(m_x->fenceMemory.info.shmaddr);
    auto shows = [&] { return (__atomic_load_n(fence, __ATOMIC_ACQUIRE) & kSerialRange) == serial; };
    for (int i = 0; i < kFenceSpins; ++i) {
        if (shows()) {
            return true;
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    const auto until = std::chrono::steady_clock::now() + kFenceBound;
    while (!shows()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(kFenceNap);
    }
    return true;
}

void SharedMemoryPresent::Present() {
    X& x = *m_x;
    if (!x.image || !m_surface) {
        return;
    }
    const auto serial = static_cast<uint32_t>(m_serial % kSerialRange) + 1;
    ++m_serial;
    XShmPutImage(x.display, x.window, x.gc, x.image, 0, 0, 0, 0, static_cast<unsigned>(m_surface->w),
                 static_cast<unsigned>(m_surface->h), False);
    XSetForeground(x.display, x.fenceGc, serial);
    XFillRectangle(x.display, x.fence, x.fenceGc, 0, 0, 1, 1);
    XFlush(x.display);
    if (x.roundTrips) {
        XSync(x.display, False);
        return;
    }
    if (WaitFor(serial)) {
        return;
    }
    // A server slower than the bound (a loaded machine): ask it, and see whether the fence caught up.
    XSync(x.display, False);
    if (!WaitFor(serial)) {
        x.roundTrips = true;
        if (m_serial > 1) {
            Log::Warning("window: the X server no longer shows its progress in shared memory; every frame now waits "
                         "for it with a round trip");
        }
    }
}

#else // no X shared memory in this build

struct SharedMemoryPresent::X {};

SharedMemoryPresent::SharedMemoryPresent() = default;
SharedMemoryPresent::~SharedMemoryPresent() = default;

std::unique_ptr<SharedMemoryPresent> SharedMemoryPresent::Open(SDL_Window* /*window*/, std::string& whyNot) {
    whyNot = "built without the X shared memory extension";
    return nullptr;
}

bool SharedMemoryPresent::MakeImage(int /*width*/, int /*height*/) { return false; }
void SharedMemoryPresent::DropImage() {}
bool SharedMemoryPresent::Resize(int /*width*/, int /*height*/) { return false; }
bool SharedMemoryPresent::WaitFor(uint32_t /*serial*/) const { return false; }
void SharedMemoryPresent::Present() {}

#endif

} // namespace snow
