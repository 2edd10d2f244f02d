#pragma once

#include <cstdint>

namespace snow {

/// 32-bit pixels in rows `pitch` bytes apart.
struct PixelRows {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    int w = 0;
    int h = 0;
};

struct PixelBox {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

/// How a picture lands on the target.
enum class PictureMix : uint8_t {
    Copy,  ///< its pixels replace the target's
    Over,  ///< blended by its own alpha
    Faded, ///< blended by its own alpha scaled by a global one
};

/// The top left `w` x `h` pixels of `src` put with their top left at (x, y) of `dst`, only within `clip` (which
/// lies within `dst`).
void DrawPicture(const PixelRows& src, int w, int h, const PixelRows& dst, int x, int y, const PixelBox& clip,
                 PictureMix mix, uint8_t alpha = 255);

/// The colour `argb` (alpha in the top byte) blended over `rect` of `dst`, only within `clip`; at full alpha it
/// replaces what is there.
void FillRect(const PixelRows& dst, const PixelBox& rect, const PixelBox& clip, uint32_t argb);

} // namespace snow
