#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sfxgen {

// 16-bit mono PCM in a little-endian RIFF WAVE container, written byte by byte so the host's endianness
// does not matter.
class WavWriter {
public:
    static constexpr int kHeaderBytes = 44;

    // Converts samples in [-1, 1] to 16-bit, clamping anything beyond full scale.
    static std::vector<std::int16_t> ToPcm16(const std::vector<double>& samples);

    static std::vector<std::uint8_t> Encode(const std::vector<std::int16_t>& pcm, int sampleRate);

    // Returns false if the file could not be written.
    static bool Write(const std::string& path, const std::vector<std::int16_t>& pcm, int sampleRate);
};

} // namespace sfxgen
