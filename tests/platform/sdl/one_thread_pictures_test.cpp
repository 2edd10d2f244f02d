#include <string>

#include <gtest/gtest.h>

#include "offscreen_scene.h"
#include "platform/sdl/texture_cache.h"
#include "platform/time/work_queue.h"
#include "support/test_dir.h"

// The browser build has one thread: the pictures a screen needs are made a band at a time within each frame's
// budget, never all in one frame. The budget's clock here moves only as the cache reads it.
namespace snow::test {
namespace {

constexpr const char* kScreens = R"({"assets": {"sprites": ["red", "white", "backdrop"]}, "objects": [
    {"name": "Camera", "components": [{"type": "Camera", "background": [0, 0, 0, 1]}]},
    {"name": "Canvas", "size": [720, 1280], "components": [{"type": "Canvas"}], "children": [
      {"name": "First", "children": [
        {"name": "Back", "size": [720, 1280], "components": [{"type": "Image", "sprite": "backdrop"}]},
        {"name": "Red", "position": [0, -200], "size": [100, 100], "components": [{"type": "Image", "sprite": "red"}]}
      ]},
      {"name": "Second", "active": false, "children": [
        {"name": "White", "position": [0, -400], "size": [100, 100], "components": [{"type": "Image", "sprite": "white"}]}
      ]}
    ]}]})";

// A full-screen picture, many bands of rows.
const std::string kBackdrop =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="720" height="1280" viewBox="0 0 720 1280">)"
    R"(<rect width="720" height="1280" fill="#2050c0"/><circle cx="360" cy="300" r="200" fill="#f0c020"/></svg>)";

class OneThreadPictures : public testing::Test {
protected:
    void SetUp() override {
        WriteFile(s.Dir() + "/sprites/backdrop.svg", kBackdrop);
        // Every read of the clock is a millisecond of work: a frame's 6 ms go in a few bands.
        s.Pictures().Textures().RunOnOneThread(FrameBudget(6.0, [this] { return clock += 1.0; }));
        ASSERT_TRUE(s.MustLoad(kScreens));
    }
    [[nodiscard]] bool Loaded(const char* name) {
        return s.Pictures().Textures().IsLoaded(s.GetEngine().GetAssets().FindSprite(name));
    }
    /// Frames until the sprite is in, at most `most`.
    int FramesUntil(const char* name, int most) {
        int frames = 0;
        while (!Loaded(name) && frames < most) {
            s.Step();
            ++frames;
        }
        return frames;
    }

    double clock = 0.0;
    OffscreenScene s;
};

// A screens pictures come over several frames and look as with threads.
TEST_F(OneThreadPictures, ComeOverFramesAndLookAsWithThreads) {
    s.Step();
    EXPECT_FALSE(Loaded("backdrop")) << "the first frame waits for no picture";
    EXPECT_EQ(s.At({300.0f, 500.0f}), (Rgb{0, 0, 0})) << "drawn missing meanwhile: the camera's background";
    EXPECT_EQ(s.Pictures().Textures().MissedLastFrame(), 2u);
    const int frames = FramesUntil("backdrop", 200);
    EXPECT_GT(frames, 1) << "made over several frames";
    EXPECT_LT(frames, 200);
    EXPECT_TRUE(Loaded("red"));
    s.Step();
    EXPECT_EQ(s.Pictures().Textures().MissedLastFrame(), 0u);

    OffscreenScene threaded;
    WriteFile(threaded.Dir() + "/sprites/backdrop.svg", kBackdrop);
    ASSERT_TRUE(threaded.MustLoad(kScreens));
    threaded.Step(2);
    for (Vec2 at : {Vec2{300.0f, 500.0f}, Vec2{0.0f, 340.0f}, Vec2{0.0f, -200.0f}, Vec2{-200.0f, -600.0f}}) {
        EXPECT_TRUE(Near(s.At(at), threaded.At(at)))
            << at.x << ", " << at.y << ": " << s.At(at) << " instead of " << threaded.At(at);
    }
}

TEST_F(OneThreadPictures, WhatAFrameAsksForGoesBeforeTheBackgroundLoads) {
    TextureCache& cache = s.Pictures().Textures();
    s.Step();
    std::vector<Sprite> all;
    for (size_t i = 0; i < s.GetEngine().GetAssets().Sprites().size(); ++i) {
        all.push_back(Sprite{static_cast<int32_t>(i)});
    }
    cache.LoadInBackground(all); // "white" queued behind the backdrop's bands
    s.Scene().Find("Canvas/First")->SetActive(false);
    s.Scene().Find("Canvas/Second")->SetActive(true);
    const int frames = FramesUntil("white", 50);
    EXPECT_LE(frames, 2) << "the shown screen's picture overtakes the queue";
    EXPECT_FALSE(Loaded("backdrop")) << "while the backdrop is still being made";
    cache.FinishBackgroundLoads();
    EXPECT_TRUE(Loaded("backdrop"));
}

// The start gives pictures a larger share of each frame; the frame that first draws a large picture keeps to the
// steady share whatever was asked, since drawing a new large texture is slow of itself.
TEST_F(OneThreadPictures, LargerShareIsSoonerExceptBesideANewLargeOne) {
    TextureCache& cache = s.Pictures().Textures();
    constexpr double kLarger = 4.0 * TextureCache::kOneThreadBudgetMs;
    cache.SetFrameBudgetMs(kLarger);
    s.Step();
    const int frames = FramesUntil("backdrop", 200);
    ASSERT_TRUE(Loaded("backdrop"));
    EXPECT_EQ(cache.FrameBudgetMs(), TextureCache::kOneThreadBudgetMs) << "the backdrop is first drawn now";
    s.Step();
    EXPECT_EQ(cache.FrameBudgetMs(), kLarger) << "and from the next frame on the larger share again";

    OffscreenScene steady;
    double steadyClock = 0.0;
    WriteFile(steady.Dir() + "/sprites/backdrop.svg", kBackdrop);
    steady.Pictures().Textures().RunOnOneThread(FrameBudget(6.0, [&steadyClock] { return steadyClock += 1.0; }));
    ASSERT_TRUE(steady.MustLoad(kScreens));
    steady.Step();
    int steadyFrames = 0;
    const Sprite backdrop = steady.GetEngine().GetAssets().FindSprite("backdrop");
    while (!steady.Pictures().Textures().IsLoaded(backdrop) && steadyFrames < 200) {
        steady.Step();
        ++steadyFrames;
    }
    EXPECT_LT(frames * 2, steadyFrames) << "four times the share: fewer than half the frames";
}

} // namespace
} // namespace snow::test
