#pragma once

#include <cstdint>

namespace snow {

/// Rows of 32-bit pixels with alpha in the top byte and three colour bytes below it, in the same order in the
/// source and the target (ARGB over ARGB or over XRGB). Each gives, byte for byte, what the software renderer
/// gives for the same draw (the tests hold them to it), only several times faster where the machine has vectors.
namespace pixel_blend {

/// A picture with its own alpha blended over the row: transparent pixels leave the target, opaque ones replace
/// it, the rest mix as `(s * a >> 8) + (d * (255 - a) >> 8)` per byte, with 255 in place of the source's alpha
/// byte.
void Over(const uint32_t* src, uint32_t* dst, int count);
/// The same picture faded by `alpha` (1 to 254): the source alpha first scaled by it, then the colours mixed in
/// exact 255ths.
void OverFaded(const uint32_t* src, uint32_t* dst, int count, uint8_t alpha);
/// One colour (`argb`, its alpha in the top byte) mixed over the row in exact 255ths.
void FillOver(uint32_t* dst, int count, uint32_t argb);

/// The same three, one pixel at a time: what the browser build uses, and what the tests compare the vectors with.
void OverPortable(const uint32_t* src, uint32_t* dst, int count);
void OverFadedPortable(const uint32_t* src, uint32_t* dst, int count, uint8_t alpha);
void FillOverPortable(uint32_t* dst, int count, uint32_t argb);

/// Whether the three above are vectorised here (false: they are the portable ones): SSE2 on x86-64, and eight
/// pixels at a time with AVX2 where the processor has it.
[[nodiscard]] bool Vectorised();
[[nodiscard]] bool UsesAvx2();
/// Lets the blends use AVX2 where there is one (the default), or keeps them to SSE2, so that both can be tested.
void AllowAvx2(bool allowed);

} // namespace pixel_blend

} // namespace snow
