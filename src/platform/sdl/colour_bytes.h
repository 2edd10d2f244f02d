#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace snow {

/// A colour channel from 0 to 1 as the byte SDL draws with.
inline uint8_t ColourByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace snow
