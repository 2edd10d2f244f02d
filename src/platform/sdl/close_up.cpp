#include "platform/sdl/close_up.h"

#include <algorithm>
#include <cmath>

#include "platform/sdl/letterbox.h"

namespace snow {

CloseUp CloseUp::Of(const FrameViews& views, const Letterbox& box, int areaX, int areaY, int areaW, int areaH) {
    CloseUp c;
    const FrameViews home = FrameViews::Through(nullptr);
    // Both of the camera's spaces are the home ones scaled by one factor about one offset (the camera's view).
    const float zoom = views.world.scale / home.world.scale;
    const Vec2 offset = views.world.offset;
    const float canvasZoom = views.worldCanvas.scale / home.worldCanvas.scale;
    constexpr float kSame = 1e-4f;
    if (!(zoom > 1.0f + kSame) || std::fabs(canvasZoom - zoom) > kSame * zoom ||
        std::fabs(views.worldCanvas.offset.x - offset.x) > kSame ||
        std::fabs(views.worldCanvas.offset.y - offset.y) > kSame || areaW <= 0 || areaH <= 0) {
        return c;
    }
    // The virtual screen's corners as the camera at home sees them.
    Vec2 low{(-kHalfScreenWidth - offset.x) / zoom, (-kHalfScreenHeight - offset.y) / zoom};
    Vec2 high{(kHalfScreenWidth - offset.x) / zoom, (kHalfScreenHeight - offset.y) / zoom};
    // A close-up that shows a little past the home view's edge (the camera shaking as it closes in on a wreck at
    // the bottom of the screen) still stretches the home picture over what it holds; the strip beyond shows the
    // camera's background. The world's pictures stop at the screen's edge, so that is what stretching each of them
    // shows there too. Farther out, what lies beyond may be drawn, and every picture is stretched on its own.
    constexpr float kPast = 32.0f;
    if (low.x < -kHalfScreenWidth - kPast || low.y < -kHalfScreenHeight - kPast ||
        high.x > kHalfScreenWidth + kPast || high.y > kHalfScreenHeight + kPast) {
        return c;
    }
    // Within half a virtual unit of the home view's edge counts as inside: the picture's edge pixels stand there.
    constexpr float kEdge = 0.5f;
    const auto inside = [](float v, float half) { return std::clamp(v, -half, half); };
    if (low.x < -kHalfScreenWidth - kEdge || low.y < -kHalfScreenHeight - kEdge || high.x > kHalfScreenWidth + kEdge ||
        high.y > kHalfScreenHeight + kEdge) {
        low = {inside(low.x, kHalfScreenWidth), inside(low.y, kHalfScreenHeight)};
        high = {inside(high.x, kHalfScreenWidth), inside(high.y, kHalfScreenHeight)};
        c.fillsArea = false;
    }
    // Virtual y runs up, output y down: the top left corner is (low x, high y).
    const Vec2 topLeft = box.ToOutput({low.x, high.y});
    const Vec2 bottomRight = box.ToOutput({high.x, low.y});
    c.srcX = static_cast<int>(std::lround(topLeft.x));
    c.srcY = static_cast<int>(std::lround(topLeft.y));
    c.srcW = static_cast<int>(std::lround(bottomRight.x)) - c.srcX;
    c.srcH = static_cast<int>(std::lround(bottomRight.y)) - c.srcY;
    // Kept within the area, whose pixels are all the home picture has.
    c.srcX = std::max(c.srcX, areaX);
    c.srcY = std::max(c.srcY, areaY);
    c.srcW = std::min(c.srcW, areaX + areaW - c.srcX);
    c.srcH = std::min(c.srcH, areaY + areaH - c.srcY);
    if (c.fillsArea) {
        c.dstX = areaX;
        c.dstY = areaY;
        c.dstW = areaW;
        c.dstH = areaH;
    } else {
        // Where the camera shows the home view's part: its corners as the zoomed camera sees them.
        const Vec2 shownTopLeft = box.ToOutput({low.x * zoom + offset.x, high.y * zoom + offset.y});
        const Vec2 shownBottomRight = box.ToOutput({high.x * zoom + offset.x, low.y * zoom + offset.y});
        c.dstX = std::max(static_cast<int>(std::lround(shownTopLeft.x)), areaX);
        c.dstY = std::max(static_cast<int>(std::lround(shownTopLeft.y)), areaY);
        c.dstW = std::min(static_cast<int>(std::lround(shownBottomRight.x)), areaX + areaW) - c.dstX;
        c.dstH = std::min(static_cast<int>(std::lround(shownBottomRight.y)), areaY + areaH) - c.dstY;
        if (c.dstW <= 0 || c.dstH <= 0) {
            return CloseUp{};
        }
    }
    c.on = c.srcW > 0 && c.srcH > 0 && (c.srcW < areaW || c.srcH < areaH);
    return c;
}

float CloseUp::ScaleX() const {
    return srcW > 0 ? static_cast<float>(dstW) / static_cast<float>(srcW) : 1.0f;
}

float CloseUp::ScaleY() const {
    return srcH > 0 ? static_cast<float>(dstH) / static_cast<float>(srcH) : 1.0f;
}

Vec2 CloseUp::Map(Vec2 home) const {
    return {static_cast<float>(dstX) + (home.x - static_cast<float>(srcX)) * ScaleX(),
            static_cast<float>(dstY) + (home.y - static_cast<float>(srcY)) * ScaleY()};
}

} // namespace snow
