#pragma once

#include <cstdint>
#include <vector>

namespace snow {

/// A PNG file of 8-bit RGB pixels, rows top first, `width * 3` bytes a row.
[[nodiscard]] std::vector<uint8_t> EncodePngRgb(const uint8_t* pixels, int width, int height);

} // namespace snow
