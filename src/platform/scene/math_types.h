/*
 * Plain value types for positions, colours and rectangles, with the small arithmetic the scene
 * needs.
 */
#pragma once

#include <cmath>

namespace snow {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
    // Compares exactly, without tolerance, so results of different calculations may differ by
    // rounding.
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

// `t` is not clamped: from 2 to 6, 0.5 gives 4 and 1.5 overshoots to 8.
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

/// Straight (not premultiplied) colour, each channel 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    friend bool operator==(const Color&, const Color&) = default;
};

constexpr float kPi = 3.14159265358979f;
inline float Radians(float degrees) { return degrees * (kPi / 180.0f); }

/// A rectangle in virtual screen units, centre-based, y up.
struct Rect {
    float cx = 0.0f;
    float cy = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    [[nodiscard]] bool Contains(float x, float y) const {
        // Edges count as inside.
        return std::fabs(x - cx) <= w * 0.5f && std::fabs(y - cy) <= h * 0.5f;
    }
    [[nodiscard]] bool Overlaps(const Rect& o) const {
        // Compares doubled centre distance with summed sizes. Touching edges don't overlap: widths
        // 2 and 4 with centres 3 apart give 6 < 6, which is false.
        return std::fabs(cx - o.cx) * 2.0f < w + o.w && std::fabs(cy - o.cy) * 2.0f < h + o.h;
    }
};

} // namespace snow
