#include "platform/services/desktop/screen_image.h"

#include <algorithm>
#include <filesystem>

#include "platform/diagnostics/log.h"
#include "platform/diagnostics/png_encoder.h"
#include "platform/diagnostics/shown_text.h"
#include "platform/engine/engine.h"
#include "platform/storage/atomic_file.h"

namespace snow {

namespace {
// The virtual screen the game is laid out for; what a capture has without a renderer.
constexpr int kVirtualWidth = 720;
constexpr int kVirtualHeight = 1280;
// A capture is at most a large desktop's screen; a bigger request is a caller's error, not a reason to allocate.
constexpr int kMaxSide = 16384;
} // namespace

ScreenImage::ScreenImage(int width, int height)
    : m_width(std::clamp(width, 0, kMaxSide)), m_height(std::clamp(height, 0, kMaxSide)),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 3, 0) {}

bool ScreenImage::ReadPixels(int x, int y, int width, int height, int destX, int destY) {
    // Only the part that lies inside both the picture and the source rectangle is copied.
    width = std::min(width, m_width - destX);
    height = std::min(height, m_height - destY);
    if (width <= 0 || height <= 0 || destX < 0 || destY < 0) {
        return Engine::Get().GetRenderer() != nullptr;
    }
    const FrameRenderer* renderer = Engine::Get().GetRenderer();
    uint8_t* at = m_pixels.data() + (static_cast<size_t>(destY) * static_cast<size_t>(m_width) + destX) * 3;
    if (!renderer || !renderer->ReadRgb(x, y, width, height, at, m_width * 3)) {
        for (int row = 0; row < height; ++row) {
            std::fill_n(at + static_cast<size_t>(row) * static_cast<size_t>(m_width) * 3, width * 3, uint8_t{0});
        }
        return false;
    }
    return true;
}

std::vector<uint8_t> ScreenImage::EncodeToPng() const {
    return EncodePngRgb(m_pixels.data(), m_width, m_height);
}

Screen::Vec2Int Screen::Size() {
    Vec2Int size{kVirtualWidth, kVirtualHeight};
    if (const FrameRenderer* r = Engine::Get().GetRenderer()) {
        (void)r->OutputSize(size.x, size.y);
    }
    return size;
}

bool WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* whyNot) {
    AtomicFile file;
    bool ok = file.SetTarget(path, AtomicFile::Replaces::OnlyARegularFile) && file.Begin();
    if (ok && !file.Write({reinterpret_cast<const char*>(bytes.data()), bytes.size()})) {
        file.Abort();
        ok = false;
    }
    if (!ok || !file.Commit()) {
        const std::string reason = AtomicFile::ReasonText(file.Error());
        Log::Warning("could not write " + ShownText(path) + " (" + reason + ")");
        if (whyNot) {
            *whyNot = reason;
        }
        return false;
    }
    return true;
}

std::string TemporaryCachePath() {
    const std::string& dir = Engine::Get().Config().cacheDir;
    if (!dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
    }
    return dir;
}

} // namespace snow
