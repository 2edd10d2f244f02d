#include "platform/sdl/sdl_renderer.h"

// Reading back the frame just drawn: the screenshot file and the rows a picture is shared from.

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "platform/diagnostics/log.h"
#include "platform/diagnostics/shown_text.h"
#include "platform/storage/atomic_file.h"

namespace snow {

namespace {

// SDL's own PNG writer opens the path with fopen, which follows a symlink planted at the name; this one writes
// through AtomicFile, so a picture is never written outside its folder nor seen half-written.
size_t WriteToAtomicFile(SDL_RWops* rw, const void* bytes, size_t size, size_t count) {
    auto* file = static_cast<AtomicFile*>(rw->hidden.unknown.data1);
    return file->Write({static_cast<const char*>(bytes), size * count}) ? count : 0;
}

bool SavePng(SDL_Surface* shot, const std::string& path) {
    AtomicFile file;
    if (!file.SetTarget(path, AtomicFile::Replaces::OnlyARegularFile) || !file.Begin()) {
        Log::Warning("cannot write the picture " + ShownText(path) + ": " + AtomicFile::ReasonText(file.Error()));
        return false;
    }
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        Log::Warning("cannot write the picture " + ShownText(path) + ": " + SDL_GetError());
        return false;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &file;
    rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
    rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = WriteToAtomicFile;
    rw->close = [](SDL_RWops* self) {
        SDL_FreeRW(self);
        return 0;
    };
    if (IMG_SavePNG_RW(shot, rw, 1) != 0) {
        Log::Warning("cannot write the picture " + ShownText(path) + ": " + SDL_GetError());
        return false;
    }
    if (!file.Commit()) {
        Log::Warning("cannot write the picture " + ShownText(path) + ": " + AtomicFile::ReasonText(file.Error()));
        return false;
    }
    return true;
}

} // namespace

bool SdlRenderer::SaveFrame(const std::string& path) const {
    const SDL_Rect area{
        static_cast<int>(std::lround(m_letterbox.Left())), static_cast<int>(std::lround(m_letterbox.Top())),
        static_cast<int>(std::lround(m_letterbox.Width())), static_cast<int>(std::lround(m_letterbox.Height()))};
    if (area.w <= 0 || area.h <= 0) {
        return false;
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) {
        return false;
    }
    bool ok = SDL_RenderReadPixels(m_renderer, &area, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
    if (ok) {
        // A window's back buffer may hold any alpha; the picture is what the player saw, so opaque.
        for (int y = 0; y < area.h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(shot->pixels) + y * shot->pitch);
            for (int x = 0; x < area.w; ++x) {
                row[x] |= 0xFF000000u;
            }
        }
        ok = SavePng(shot, path);
    }
    SDL_FreeSurface(shot);
    return ok;
}

bool SdlRenderer::OutputSize(int& width, int& height) const {
    return SDL_GetRendererOutputSize(m_renderer, &width, &height) == 0;
}

bool SdlRenderer::ReadRgb(int x, int y, int width, int height, uint8_t* out, int pitch) const {
    const SDL_Rect area{x, y, width, height};
    return SDL_RenderReadPixels(m_renderer, &area, SDL_PIXELFORMAT_RGB24, out, pitch) == 0;
}

} // namespace snow
