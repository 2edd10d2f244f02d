// A run frame of the default scene drawn with every canvas in screen space, then in world space: at the camera's
// home the pictures must be the same, and a moved camera must move the world-space picture by exactly its offset.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "support/rendered_game.h"

namespace snow::test {
namespace {

void SetEveryCanvas(Engine& e, CanvasRenderMode mode) {
    e.GetScene().ForEach([&](SceneObject* o) {
        if (auto* c = o->GetComponent<Canvas>()) {
            c->renderMode = mode;
        }
    });
}

size_t Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        n += a[i] != b[i] ? 1 : 0;
    }
    return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

// Look like screen space ones until the camera moves.
TEST(WorldSpaceCanvases, LookScreenSpaceUntilMoved) {
    RenderedGame g(true);
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(0.5);
    ASSERT_TRUE(g.Session().Call("MenuManager", "PushMenu", "MainMenuScene", true));
    g.Session().RunSeconds(12.0);
    Engine& e = g.Session().GetEngine();
    g.Redraw();
    const std::vector<uint32_t> screen = g.Screen();
    SetEveryCanvas(e, CanvasRenderMode::WorldSpace);
    g.Redraw();
    g.Keep("run-world-space");
    EXPECT_EQ(Differences(screen, g.Screen()), 0u) << "the same frame, pixel for pixel";

    Camera* camera = e.MainCamera();
    ASSERT_NE(camera, nullptr);
    const Vec3 home = camera->Object().Position();
    camera->Object().SetPosition({home.x + 1.0f, home.y, home.z});
    g.Redraw();
    const std::vector<uint32_t> moved = g.Screen();
    // One world unit is a hundred pixels: what was at x + 100 is now at x.
    size_t same = 0;
    size_t compared = 0;
    for (int y = 0; y < kShotHeight; y += 4) {
        for (int x = 0; x + 100 < kShotWidth; x += 4) {
            ++compared;
            same +=
                moved[static_cast<size_t>(y * kShotWidth + x)] == screen[static_cast<size_t>(y * kShotWidth + x + 100)]
                    ? 1
                    : 0;
        }
    }
    EXPECT_GT(same, compared * 99 / 100);
    EXPECT_GT(Differences(screen, moved), screen.size() / 4) << "the picture did move";

    SetEveryCanvas(e, CanvasRenderMode::ScreenSpace);
    g.Redraw();
    EXPECT_EQ(Differences(screen, g.Screen()), 0u) << "screen space ignores the camera";
}

} // namespace
} // namespace snow::test
