/*
 * Builds a scene that is drawn into memory and read back as plain colours, so that drawing tests
 * can compare pixels. The constructor fills a fresh folder with small SVG sprites, then joins a
 * headless scene to an offscreen renderer that is given that folder. After a step, colours are
 * read by output pixel, or by virtual point, which the letterbox first maps to an output pixel.
 */
#include "offscreen_scene.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include <gtest/gtest.h>

#include "platform/sdl/offscreen_target.h"
#include "platform/sdl/sdl_renderer.h"
#include "support/test_dir.h"

namespace snow::test {

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

void WriteTestSprites(const std::string& dir) {
    auto svg = [](int w, int h, const std::string& body) {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
               std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\">" + body +
               "</svg>\n";
    };
    std::filesystem::create_directories(dir + "/sprites");
    WriteFile(dir + "/sprites/red.svg",
              svg(100, 100, "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"#ff0000\"/>"));
    WriteFile(dir + "/sprites/white.svg",
              svg(100, 100, "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"#ffffff\"/>"));
    WriteFile(dir + "/sprites/half.svg",
              svg(100, 100, "<rect x=\"0\" y=\"0\" width=\"50\" height=\"100\" fill=\"#0000ff\"/>"));
    WriteFile(dir + "/sprites/tall.svg",
              svg(20, 200, "<rect x=\"0\" y=\"0\" width=\"20\" height=\"200\" fill=\"#ff0000\"/>"));
}

OffscreenScene::OffscreenScene(int width, int height) {
    m_dir = FreshTestDir();
    WriteTestSprites(m_dir);
    EngineConfig config;
    config.assetsDir = m_dir;
    m_scene = std::make_unique<HeadlessScene>(config);
    // The renderer is built on the scene's engine, so the scene comes first; declared later in the
    // class, the renderer is also destroyed first.
    m_pictures = std::make_unique<OffscreenRenderer>(m_scene->GetEngine(), m_dir + "/sprites", width, height);
    EXPECT_TRUE(m_pictures->Ok()) << m_pictures->Error();
    m_pictures->Attach();
}

Rgb OffscreenScene::AtPixel(int x, int y) {
    const uint32_t p = m_pictures->Target().PixelAt(x, y);
    // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x00FF8000 gives 255, 128,
    // 0.
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

Rgb OffscreenScene::At(Vec2 virtualPoint) {
    const Vec2 out = m_pictures->Renderer().GetLetterbox().ToOutput(virtualPoint);
    // Rounding down before the cast keeps a point just off the picture outside it: -0.4 becomes
    // -1, where a bare cast would give 0.
    return AtPixel(static_cast<int>(std::floor(out.x)), static_cast<int>(std::floor(out.y)));
}

void OffscreenScene::Keep(const std::string& name) {
    m_pictures->SaveShot(m_dir + "/" + name + ".png");
}

} // namespace snow::test
