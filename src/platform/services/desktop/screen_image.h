#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace snow {

/// A picture of 8-bit RGB pixels (no alpha, no mipmaps) that the screen just drawn is read into.
class ScreenImage {
public:
    ScreenImage(int width, int height);

    /// Copies the screen rectangle at (x, y) of that size into the picture at (destX, destY). Where no renderer
    /// draws (a headless run without pictures) the pixels stay black and it says false: there was no frame to read.
    bool ReadPixels(int x, int y, int width, int height, int destX, int destY);
    /// Makes the pixels read so far the picture's own; kept for the order of operations callers expect.
    void Apply() {}
    [[nodiscard]] std::vector<uint8_t> EncodeToPng() const;

    [[nodiscard]] int Width() const { return m_width; }
    [[nodiscard]] int Height() const { return m_height; }
    [[nodiscard]] const std::vector<uint8_t>& Pixels() const { return m_pixels; }

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels;
};

/// The screen's size in pixels: the renderer's output, or the virtual screen where nothing draws.
class Screen {
public:
    struct Vec2Int {
        int x;
        int y;
    };
    [[nodiscard]] static Vec2Int Size();
    [[nodiscard]] static int Width() { return Size().x; }
    [[nodiscard]] static int Height() { return Size().y; }
};

/// Writes the bytes as the file's whole content, replacing any earlier one at once (a reader sees the old file or
/// the new one). False, with one warning naming the file, when it cannot; `whyNot`, when given, gets the reason.
bool WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* whyNot = nullptr);

/// The folder for files the game may throw away (created when missing), or empty when there is none.
[[nodiscard]] std::string TemporaryCachePath();

} // namespace snow
