#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/scene/math_types.h"

namespace snow {

/// What the SVG check found: the picture's native size, or why the decoder must not be given it.
struct SvgFacts {
    Vec2 size;
    size_t elements = 0;
    std::string error; ///< empty when the picture may be decoded
    [[nodiscard]] bool Ok() const { return error.empty(); }
};

/// Bounds that every sprite meets with a wide margin; past them a picture is broken or hostile. The decoder crashes
/// on some non-finite numbers, runs out of memory on huge sizes and takes time in proportion to coordinates over
/// dash lengths, so all three are checked before it sees a byte.
struct SvgLimits {
    static constexpr size_t kMaxBytes = 1024 * 1024;
    /// Four times the long side of the screen.
    static constexpr float kMaxSide = 5120.0f;
    static constexpr double kMaxCoordinate = 1e5;
    static constexpr size_t kMaxElements = 20000;
    /// A dash pattern shorter than this over a long path makes millions of dashes.
    static constexpr double kMinDashPattern = 1.0;
    /// A transform's steps multiply: four steps of at most this stay finite in the decoder's floats.
    static constexpr double kMaxTransformNumber = 1e4;
    static constexpr size_t kMaxTransformSteps = 4;
    /// The decoder's time grows with the elements times the picture's pixels: each shape is rasterised over the
    /// picture, about 10 ns a pixel on a desktop core when it covers all of it. This bound keeps the worst picture
    /// that passes to a few seconds of a core; the game's largest (a backdrop of 110 elements at 720 x 1280) is a
    /// quarter of it. Past it a picture that passes every other check once took the better part of an hour, and a
    /// decode given up on for time ran on for all of it, for its rasteriser allocates nothing while it draws.
    static constexpr double kMaxDrawCost = 4e8;
};

/// What decoding a picture of `elements` elements at `width` x `height` pixels costs, in the units of
/// `SvgLimits::kMaxDrawCost`.
[[nodiscard]] double SvgDrawCost(size_t elements, double width, double height);
/// The elements of an SVG text as the check counts them: every '<'.
[[nodiscard]] size_t SvgElementCount(std::string_view text);
/// The message for a picture whose drawing cost is past the bound.
[[nodiscard]] std::string SvgCostError(size_t elements, double width, double height);

/// Checks an SVG text before any decoding: one `<svg>` root with a finite width and height (pixels) of at most
/// `kMaxSide`, a sane viewBox, every number finite and within `kMaxCoordinate`, at most `kMaxElements` elements,
/// no dash pattern shorter than `kMinDashPattern`, no transform of more than `kMaxTransformSteps` steps or with a
/// number beyond `kMaxTransformNumber`, and a drawing cost at its own size within `kMaxDrawCost`.
SvgFacts CheckSvg(std::string_view text);

} // namespace snow
