/*
 * Turns floating-point samples into a complete WAVE file image and saves it. ToPcm16 makes the
 * integers, Encode lays out the header followed by the samples, and Write stores those bytes. The
 * Put helpers append in order, so the sequence of calls in Encode is the file layout.
 */
#include "wav_writer.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace sfxgen {

namespace {

// Low byte first, so 0x1234 is stored as 34 12; bits above the lower sixteen are dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFFu));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFFu));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFFu);
    Put16(out, v >> 16);
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(tag[i]));
    }
}

} // namespace

std::vector<std::int16_t> WavWriter::ToPcm16(const std::vector<double>& samples)
{
    std::vector<std::int16_t> pcm;
    pcm.reserve(samples.size());
    for (double v : samples) {
        // Clamping first keeps the rounded value within 16 bits. Both signs share one scale, so
        // -1.0 becomes -32767 and -32768 is never produced.
        const double scaled = std::clamp(v, -1.0, 1.0) * 32767.0;
        pcm.push_back(static_cast<std::int16_t>(std::lround(scaled)));
    }
    return pcm;
}

std::vector<std::uint8_t> WavWriter::Encode(const std::vector<std::int16_t>& pcm, int sampleRate)
{
    constexpr std::uint32_t channels = 1;
    constexpr std::uint32_t bitsPerSample = 16;
    constexpr std::uint32_t blockAlign = channels * bitsPerSample / 8;
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * blockAlign);
    const auto rate = static_cast<std::uint32_t>(sampleRate);

    std::vector<std::uint8_t> out;
    out.reserve(kHeaderBytes + dataBytes);
    PutTag(out, "RIFF");
    // The size leaves out the tag and the size field itself, 8 of the 44 header bytes: 100 samples
    // give 200 data bytes and 236 here.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1); // integer PCM
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * blockAlign);
    Put16(out, blockAlign);
    Put16(out, bitsPerSample);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (std::int16_t s : pcm) {
        // The unsigned cast keeps the two's complement bits, so -1 is written as FF FF.
        Put16(out, static_cast<std::uint16_t>(s));
    }
    return out;
}

bool WavWriter::Write(const std::string& path, const std::vector<std::int16_t>& pcm, int sampleRate)
{
    const std::vector<std::uint8_t> bytes = Encode(pcm, sampleRate);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        return false;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace sfxgen
