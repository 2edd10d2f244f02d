/*
 * Draws pictures and filled rectangles straight into 32-bit pixel memory. Both calls cut their box
 * down to the clip and the target with Meet, then go through the remaining rows, leaving the
 * blending to pixel_blend.
 */
#include "platform/sdl/surface_draw.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/sdl/pixel_blend.h"

namespace snow {

namespace {

// Boxes that do not touch come out with a size of 0, not a negative one: spans 0 to 10 and 20 to
// 30 give max(0, 10 - 20) = 0.
PixelBox Meet(const PixelBox& a, const PixelBox& b) {
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w);
    const int bottom = std::min(a.y + a.h, b.y + b.h);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// The pitch counts bytes, so it is applied before the cast; `x` counts pixels and is added after.
uint32_t* Row(const PixelRows& rows, int x, int y) {
    return reinterpret_cast<uint32_t*>(rows.pixels + static_cast<std::ptrdiff_t>(y) * rows.pitch) + x;
}

} // namespace

void DrawPicture(const PixelRows& src, int w, int h, const PixelRows& dst, int x, int y, const PixelBox& clip,
                 PictureMix mix, uint8_t alpha) {
    w = std::min(w, src.w);
    h = std::min(h, src.h);
    const PixelBox box = Meet({x, y, w, h}, Meet(clip, {0, 0, dst.w, dst.h}));
    if (box.w <= 0 || box.h <= 0) {
        return;
    }
    // Full alpha fades nothing, so the plain blend serves.
    if (mix == PictureMix::Faded && alpha == 255) {
        mix = PictureMix::Over;
    }
    for (int row = 0; row < box.h; ++row) {
        // Skips what was cut off: drawn at x = -5, the box starts at 0 and reading starts at
        // source column 5.
        const uint32_t* from = Row(src, box.x - x, box.y - y + row);
        uint32_t* to = Row(dst, box.x, box.y + row);
        switch (mix) {
        case PictureMix::Copy:
            std::memcpy(to, from, static_cast<size_t>(box.w) * sizeof(uint32_t));
            break;
        case PictureMix::Over:
            pixel_blend::Over(from, to, box.w);
            break;
        case PictureMix::Faded:
            pixel_blend::OverFaded(from, to, box.w, alpha);
            break;
        }
    }
}

void FillRect(const PixelRows& dst, const PixelBox& rect, const PixelBox& clip, uint32_t argb) {
    const PixelBox box = Meet(rect, Meet(clip, {0, 0, dst.w, dst.h}));
    if (box.w <= 0 || box.h <= 0 || (argb >> 24) == 0) {
        return;
    }
    for (int row = 0; row < box.h; ++row) {
        uint32_t* to = Row(dst, box.x, box.y + row);
        if ((argb >> 24) == 255) {
            std::fill_n(to, box.w, argb);
        } else {
            pixel_blend::FillOver(to, box.w, argb);
        }
    }
}

} // namespace snow
