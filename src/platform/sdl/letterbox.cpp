/*
 * Converts points between the centred, y-up virtual screen and output pixels, both ways through
 * one scale and corner fixed at construction.
 */
#include "platform/sdl/letterbox.h"

#include <algorithm>

namespace snow {

Letterbox::Letterbox(float outputWidth, float outputHeight) {
    if (outputWidth <= 0.0f || outputHeight <= 0.0f) {
        m_scale = 0.0f;
        return;
    }
    // The tighter side decides: 1440 x 1280 gives min(2, 1) = 1, leaving 360 pixels free left and
    // right.
    m_scale = std::min(outputWidth / kVirtualWidth, outputHeight / kVirtualHeight);
    m_left = (outputWidth - kVirtualWidth * m_scale) * 0.5f;
    m_top = (outputHeight - kVirtualHeight * m_scale) * 0.5f;
}

Vec2 Letterbox::ToOutput(Vec2 p) const {
    return {m_left + (p.x + kVirtualWidth * 0.5f) * m_scale, m_top + (kVirtualHeight * 0.5f - p.y) * m_scale};
}

Vec2 Letterbox::ToVirtual(Vec2 p) const {
    if (m_scale <= 0.0f) {
        return {};
    }
    return {(p.x - m_left) / m_scale - kVirtualWidth * 0.5f, kVirtualHeight * 0.5f - (p.y - m_top) / m_scale};
}

} // namespace snow
