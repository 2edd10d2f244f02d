#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Window;

namespace snow {

/// A software-drawn window's frames put on an X screen through shared memory, with no heap allocation per frame:
/// the picture is a shared-memory image the X server reads from, wrapped in an SDL surface for a software renderer to
/// draw into. Waiting for the server to have copied a frame needs no reply or event (each of which the X client
/// library receives into fresh heap memory): after the frame, the server fills one pixel of a second shared-memory
/// picture with the frame's number, and the game reads that number from the memory itself. The server handles a
/// client's requests in order, so once the number is there the frame has been copied.
class SharedMemoryPresent {
public:
    ~SharedMemoryPresent();
    SharedMemoryPresent(const SharedMemoryPresent&) = delete;
    SharedMemoryPresent& operator=(const SharedMemoryPresent&) = delete;

    /// For the window's X display and the window's size in pixels; null, with the reason in `whyNot`, where it cannot
    /// work (not X, no shared memory extension or shared pictures, a remote display, a screen format other than
    /// 32-bit little-endian RGB).
    static std::unique_ptr<SharedMemoryPresent> Open(SDL_Window* window, std::string& whyNot);

    /// What the renderer draws into: always the same surface, whose pixels and size follow `Resize`.
    [[nodiscard]] SDL_Surface* Surface() const { return m_surface; }
    /// Gives the surface new pixels of this size (their content undefined until drawn); false, keeping the old ones,
    /// when the shared memory cannot be had.
    bool Resize(int width, int height);
    /// Puts the surface on the window and waits until the server has copied it, so that the next frame may be drawn
    /// into the same pixels.
    void Present();

private:
    struct X;
    SharedMemoryPresent();
    bool MakeImage(int width, int height);
    void DropImage();
    /// Waits for the fence to show `serial`; false when it did not within the bound.
    bool WaitFor(uint32_t serial) const;

    std::unique_ptr<X> m_x;
    SDL_Surface* m_surface = nullptr;
    [[maybe_unused]] uint64_t m_serial = 0; ///< frames presented (only where X is there to present to)
};

} // namespace snow
