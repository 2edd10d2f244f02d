// A frame in the window waits for the pictures it lacks only for as long as its frame wait lasts: one that is
// slower is drawn as missing, noted again, and comes in once it is made. The decode is held at a gate here, so
// that "slower than the wait" does not depend on the machine.
#include <string>

#include <gtest/gtest.h>

#include "decode_fixtures.h"
#include "offscreen_scene.h"
#include "platform/sdl/texture_cache.h"
#include "platform/time/work_queue.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

constexpr const char* kScreens = R"({"assets": {"sprites": ["red", "green"]}, "objects": [
    {"name": "Camera", "components": [{"type": "Camera", "background": [0, 0, 0, 1]}]},
    {"name": "Canvas", "size": [720, 1280], "components": [{"type": "Canvas"}], "children": [
      {"name": "Red", "position": [0, -200], "size": [100, 100], "components": [{"type": "Image", "sprite": "red"}]},
      {"name": "Green", "active": false, "position": [0, 200], "size": [100, 100],
       "components": [{"type": "Image", "sprite": "green"}]}
    ]}]})";

const std::string kGreen = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)"
                           R"(<rect width="100" height="100" fill="#00ff00"/></svg>)";

struct WaitCase {
    const char* name;
    bool gateShut; ///< the new picture's decode is held until after the frame
    bool waitSpent; ///< the frame's wait is spent at its first look
};

// What a frame shows of a picture that it asks for the first time, by how long the decode takes against the wait.
TEST(FramePictureWait, AFrameDrawsWhatIsReadyAndTheRestComesWhenMade) {
    const WaitCase cases[] = {
        {"decode held past the frame: drawn missing, then in", true, true},
        {"decode within the wait: in at once", false, false},
    };
    for (const WaitCase& c : cases) {
        OffscreenScene s;
        WriteFile(s.Dir() + "/sprites/green.svg", kGreen);
        ASSERT_TRUE(s.MustLoad(kScreens)) << c.name;
        TextureCache& cache = s.Pictures().Textures();
        const AssetTable& assets = s.GetEngine().GetAssets();
        s.Step(); // the first screen's picture, waited for as headless frames do
        ASSERT_TRUE(cache.IsLoaded(assets.FindSprite("red"))) << c.name;

        DecodeGate gate;
        if (!c.gateShut) {
            gate.Open();
        }
        const bool spent = c.waitSpent;
        // A spent wait's clock moves a second at every look; one with time enough stands still.
        cache.SetFrameWait(FrameBudget(1.0, [spent, t = 0.0]() mutable { return spent ? t += 1000.0 : 0.0; }));
        const uint64_t decodes = cache.DecodesWaitedFor();
        s.Scene().Find("Canvas/Green")->SetActive(true);
        s.Step();
        EXPECT_EQ(cache.DecodesWaitedFor() - decodes, 1u) << c.name;
        EXPECT_EQ(s.At({0.0f, -200.0f}), (Rgb{255, 0, 0})) << c.name << ": what is in is drawn";
        const Rgb green{0, 255, 0};
        if (c.gateShut) {
            EXPECT_FALSE(cache.IsLoaded(assets.FindSprite("green"))) << c.name;
            EXPECT_EQ(s.At({0.0f, 200.0f}), (Rgb{0, 0, 0})) << c.name << ": missing, the camera's background";
            // The next frame's wait would never be spent: it must not wait for what an earlier frame waited for.
            cache.SetFrameWait(FrameBudget(1.0, [] { return 0.0; }));
            s.Step();
            EXPECT_EQ(cache.DecodesWaitedFor() - decodes, 1u) << c.name << ": asked for again, not made again";
            EXPECT_FALSE(cache.IsLoaded(assets.FindSprite("green"))) << c.name;
            gate.Open();
            cache.FinishBackgroundLoads();
            s.Step();
        }
        EXPECT_TRUE(cache.IsLoaded(assets.FindSprite("green"))) << c.name;
        EXPECT_EQ(s.At({0.0f, 200.0f}), green) << c.name;
    }
}

} // namespace
} // namespace snow::test
