#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sdl/offscreen_renderer.h"
#include "support/headless_scene.h"

namespace snow::test {

/// A colour read back from a picture, 0..255 a channel.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c);
/// Whether every channel is within `tolerance` of the other's.
bool Near(Rgb a, Rgb b, int tolerance = 3);

/// Writes the small pictures the drawing tests use into `dir`/sprites: "red" and "white" (100 x 100, opaque),
/// "half" (100 x 100: the left half opaque blue, the right half transparent) and "tall" (20 x 200, opaque red).
void WriteTestSprites(const std::string& dir);

/// An inline scene drawn into memory each frame with the desktop backend's drawing code, at `width` x `height`
/// output pixels (the virtual screen's size unless told otherwise).
class OffscreenScene {
public:
    explicit OffscreenScene(int width = 720, int height = 1280);

    bool MustLoad(std::string_view text) { return m_scene->MustLoad(text); }
    void Step(int frames = 1) { m_scene->Step(frames); }
    [[nodiscard]] HeadlessScene& Scene() { return *m_scene; }
    [[nodiscard]] Engine& GetEngine() { return m_scene->GetEngine(); }
    [[nodiscard]] OffscreenRenderer& Pictures() { return *m_pictures; }
    [[nodiscard]] const std::string& Dir() const { return m_dir; }

    /// The colour drawn at a point of the virtual screen (centre origin, y up).
    [[nodiscard]] Rgb At(Vec2 virtualPoint);
    /// The colour at an output pixel.
    [[nodiscard]] Rgb AtPixel(int x, int y);
    /// Saves the last frame under the test's output folder, for a person to look at when a test fails.
    void Keep(const std::string& name);

private:
    std::string m_dir;
    std::unique_ptr<HeadlessScene> m_scene;
    std::unique_ptr<OffscreenRenderer> m_pictures;
};

} // namespace snow::test
