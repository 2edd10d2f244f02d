#include "platform/sdl/sdl_renderer.h"

// Draws that would do the same work every frame (a tint, a stretch, a turn) pointed at a copy made once.

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace snow {

void SdlRenderer::BakeCopy(DrawOp& op) {
    if (!m_bakeCopies || !m_software || op.kind != DrawOp::Kind::Copy || !op.blend || op.partial) {
        return;
    }
    if (op.angle != 0.0) {
        BakeTurn(op);
        return;
    }
    if (op.flip != 0) {
        return;
    }
    // The software renderer draws at whole pixels, cutting a rectangle's fractions off; the copy covers the same.
    const int w = static_cast<int>(op.w);
    const int h = static_cast<int>(op.h);
    const bool tinted = op.r != 255 || op.g != 255 || op.b != 255 || op.a != 255;
    const bool scaled = w != op.srcW || h != op.srcH;
    // Cut by the screen's edge, SDL would stretch only the part shown, so that a copy would not be alike there.
    const bool inside = op.x >= static_cast<float>(m_area.x) && op.y >= static_cast<float>(m_area.y) &&
                        op.x + static_cast<float>(w) <= static_cast<float>(m_area.x + m_area.w) &&
                        op.y + static_cast<float>(h) <= static_cast<float>(m_area.y + m_area.h);
    if (scaled ? !inside : !tinted) {
        return;
    }
    const BakedCopies::Copy baked = m_copies.Find(op.texture, op.picture, w, h, {op.r, op.g, op.b, op.a}, scaled);
    if (!baked.texture) {
        return;
    }
    UseCopy(op, baked, op.x, op.y, w, h);
}

void SdlRenderer::UseCopy(DrawOp& op, const BakedCopies::Copy& baked, float x, float y, int w, int h) {
    op.texture = baked.texture;
    op.picture = baked.serial;
    op.srcW = w;
    op.srcH = h;
    op.x = x;
    op.y = y;
    op.w = static_cast<float>(w);
    op.h = static_cast<float>(h);
    op.pivotX = op.w * 0.5f;
    op.angle = 0.0;
    op.flip = 0;
    op.r = op.g = op.b = op.a = 255;
}

void SdlRenderer::BakeTurn(DrawOp& op) {
    // The software renderer turns a picture at whole pixels: the rectangle's corner and size are cut to whole
    // ones, and only the pivot keeps its fraction. So the turned picture is the same wherever it stands, shifted
    // by whole pixels, and one copy serves a picture that moves as long as its size, pivot, turn and tint hold. It
    // holds the turned picture about the pivot, with pixels to spare for the turn's rounding.
    const int x = static_cast<int>(std::floor(op.x));
    const int y = static_cast<int>(std::floor(op.y));
    const float w = std::floor(op.w);
    const float h = std::floor(op.h);
    // The turned rectangle's corners about the pivot bound the copy.
    const float px = static_cast<float>(static_cast<int>(op.pivotX));
    const float py = static_cast<float>(static_cast<int>(h * 0.5f));
    const float rad = static_cast<float>(op.angle) * (kPi / 180.0f);
    const float cs = std::fabs(std::cos(rad));
    const float sn = std::fabs(std::sin(rad));
    const float rx = std::max(px, w - px);
    const float ry = std::max(py, h - py);
    constexpr int kSpare = 2;
    const int reachX = static_cast<int>(std::ceil(rx * cs + ry * sn)) + kSpare;
    const int reachY = static_cast<int>(std::ceil(rx * sn + ry * cs)) + kSpare;
    const int left = x + static_cast<int>(px) - reachX;
    const int top = y + static_cast<int>(py) - reachY;
    const int sideX = 2 * reachX + 1;
    const int sideY = 2 * reachY + 1;
    // Cut by the screen's edge, SDL would turn only the part shown.
    if (left < m_area.x || top < m_area.y || left + sideX > m_area.x + m_area.w || top + sideY > m_area.y + m_area.h) {
        return;
    }
    const BakedCopies::Turn turn{op.angle, op.flip, static_cast<float>(x - left), static_cast<float>(y - top), w, h,
                                 op.pivotX};
    const BakedCopies::Copy baked =
        m_copies.Find(op.texture, op.picture, sideX, sideY, {op.r, op.g, op.b, op.a}, false, &turn);
    if (!baked.texture) {
        return;
    }
    UseCopy(op, baked, static_cast<float>(left), static_cast<float>(top), sideX, sideY);
}

} // namespace snow
