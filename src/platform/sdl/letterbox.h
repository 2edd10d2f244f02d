#pragma once

#include "platform/scene/math_types.h"

namespace snow {

/// Maps the 720 x 1280 virtual screen (origin at the centre, y up) onto an output of any size (origin top left,
/// y down): scaled uniformly to fit, centred, with bars on the two sides that are left over.
class Letterbox {
public:
    static constexpr float kVirtualWidth = 720.0f;
    static constexpr float kVirtualHeight = 1280.0f;

    Letterbox() = default;
    Letterbox(float outputWidth, float outputHeight);

    /// Virtual units to output pixels.
    [[nodiscard]] Vec2 ToOutput(Vec2 virtualPoint) const;
    /// Output pixels to virtual units; points in the bars map outside the virtual screen.
    [[nodiscard]] Vec2 ToVirtual(Vec2 outputPoint) const;
    /// Output pixels per virtual unit.
    [[nodiscard]] float Scale() const { return m_scale; }
    /// The drawn area in output pixels (top left corner and size).
    [[nodiscard]] float Left() const { return m_left; }
    [[nodiscard]] float Top() const { return m_top; }
    [[nodiscard]] float Width() const { return kVirtualWidth * m_scale; }
    [[nodiscard]] float Height() const { return kVirtualHeight * m_scale; }

private:
    float m_scale = 1.0f;
    float m_left = 0.0f;
    float m_top = 0.0f;
};

} // namespace snow
