/*
 * Builds a PNG file in memory from tightly packed RGB rows. The rows are copied with a filter byte
 * before each, deflated in one go by zlib, and wrapped with the header and end marker in
 * length-prefixed, checksummed chunks. An empty result means a size of zero or less, or a failed
 * compression.
 */
#include "platform/diagnostics/png_encoder.h"

#include <cstring>
#include <string_view>

#include <zlib.h>

namespace snow {

namespace {

// Most significant byte first, as PNG wants its numbers: 258 is written as 0, 0, 1, 2.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

// The length counts the data alone, while the checksum covers type and data; so `start` is taken
// after the length is written.
void PutChunk(std::vector<uint8_t>& out, std::string_view type, const uint8_t* data, size_t size) {
    PutU32(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data, data + size);
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<uint32_t>(crc));
}

} // namespace

std::vector<uint8_t> EncodePngRgb(const uint8_t* pixels, int width, int height) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    const size_t row = static_cast<size_t>(width) * 3;
    // Each row starts with its filter type; 0 leaves the bytes as they are and lets deflate do the work.
    std::vector<uint8_t> raw;
    // One extra byte a row for the filter type: 2 by 2 pixels take (6 + 1) * 2 = 14 bytes.
    raw.reserve((row + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const uint8_t* line = pixels + static_cast<size_t>(y) * row;
        raw.insert(raw.end(), line, line + row);
    }
    // The worst-case size goes in, and compress2 overwrites it with the size really used, which
    // the resize below cuts the buffer to.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) !=
        Z_OK) {
        return {};
    }
    packed.resize(packedSize);

    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uint8_t header[13];
    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t h = static_cast<uint32_t>(height);
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<uint8_t>(w >> (24 - 8 * i));
        header[4 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
    }
    header[8] = 8;  // bits per channel
    header[9] = 2;  // truecolour
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering
    header[12] = 0; // no interlace
    PutChunk(out, "IHDR", header, sizeof header);
    PutChunk(out, "IDAT", packed.data(), packed.size());
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

} // namespace snow
