#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "decode_fixtures.h"
#include "offscreen_scene.h"
#include "platform/diagnostics/log.h"
#include "platform/sdl/svg_decoder.h"
#include "platform/sdl/texture_cache.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

constexpr const char* kScene = R"({"assets": {"sprites": ["red", "half", "gone", "tall"]}, "objects": []})";

std::vector<Sprite> AllSprites(Engine& engine) {
    std::vector<Sprite> all;
    for (size_t i = 0; i < engine.GetAssets().Sprites().size(); ++i) {
        all.push_back(Sprite{static_cast<int32_t>(i)});
    }
    return all;
}

// Loads every picture on workers and reports each one.
TEST(TextureCacheLoading, LoadsOnWorkersAndReports) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(kScene));
    std::filesystem::remove(s.Dir() + "/sprites/gone.svg"); // not written by the fixture anyway
    TextureCache& cache = s.Pictures().Textures();
    LogCapture log;
    std::vector<size_t> reports;
    EXPECT_TRUE(cache.LoadSprites(AllSprites(s.GetEngine()), [&](size_t done) {
        reports.push_back(done);
        return true;
    }));
    EXPECT_EQ(reports, (std::vector<size_t>{1, 2, 3, 4})) << "the missing picture counts as done too";
    EXPECT_EQ(log.CountContaining("sprite gone"), 1) << "and says it is missing, once";
    const AssetTable& assets = s.GetEngine().GetAssets();
    EXPECT_NE(cache.SpriteTexture(assets.FindSprite("red")), nullptr);
    EXPECT_EQ(cache.SpriteTexture(assets.FindSprite("gone")), nullptr);
    EXPECT_FLOAT_EQ(cache.AlphaAt(assets.FindSprite("half"), 0.25f, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(cache.AlphaAt(assets.FindSprite("half"), 0.75f, 0.5f), 0.0f);
    EXPECT_EQ(log.CountContaining("sprite gone"), 1) << "a missing picture is not tried again at every use";
}

TEST(TextureCacheLoading, StoppedEarlyTheRestLoadsOnFirstUse) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(kScene));
    TextureCache& cache = s.Pictures().Textures();
    size_t reports = 0;
    EXPECT_FALSE(cache.LoadSprites(AllSprites(s.GetEngine()), [&](size_t) { return ++reports < 2; }));
    EXPECT_EQ(reports, 2u);
    EXPECT_NE(cache.SpriteTexture(s.GetEngine().GetAssets().FindSprite("tall")), nullptr);
}

// Files named .svg that the decoder must never see, or must not be waited for without end.
TEST(TextureCacheLoading, OnlyCheckedSvgIsDecoded) {
    OffscreenScene s;
    const std::string sprites = s.Dir() + "/sprites/";
    // A bitmap under an .svg name once went to the bitmap decoder.
    const char bitmap[] = "BM>\0\0\0\0\0\0\0>\0\0\0(\0\0\0";
    WriteFile(sprites + "bitmap.svg", std::string(bitmap, sizeof bitmap - 1));
    WriteFile(sprites + "centre.svg",
              R"svg(<svg width="10" height="10"><defs><radialGradient id="g" cx="1e999" r="5"><stop offset="0"/>)svg"
              R"svg(</radialGradient></defs><rect width="10" height="10" fill="url(#g)"/></svg>)svg");
    std::string slow = R"(<svg width="64" height="64">)";
    for (int i = 0; i < 40; ++i) {
        slow += R"(<path d="M0 0L99999 99999" stroke="red" stroke-dasharray="1"/>)";
    }
    WriteFile(sprites + "slow.svg", slow + "</svg>");
    for (const char* refused : {"bitmap", "centre"}) {
        EXPECT_FALSE(
            s.Scene().Load(R"({"assets": {"sprites": [")" + std::string(refused) + R"("]}, "objects": []})").ok);
    }
    // The cache checks on its own too: it may be handed any name.
    ASSERT_TRUE(s.MustLoad(R"({"assets": {"sprites": ["red", "slow"]}, "objects": []})"));
    AssetTable& assets = s.GetEngine().GetAssets();
    assets.AddSprite("bitmap", {});
    assets.AddSprite("centre", {});
    SvgDecoder::SetBudget(std::chrono::milliseconds(1));
    TextureCache& cache = s.Pictures().Textures();
    LogCapture log;
    EXPECT_EQ(cache.SpriteTexture(assets.FindSprite("bitmap")), nullptr);
    EXPECT_EQ(log.CountContaining("control byte"), 1);
    EXPECT_EQ(cache.SpriteTexture(assets.FindSprite("centre")), nullptr);
    EXPECT_EQ(log.CountContaining("not finite"), 1);
    const uint64_t decodes = SvgDecoder::DecodesRun();
    EXPECT_EQ(cache.SpriteTexture(assets.FindSprite("slow")), nullptr);
    EXPECT_EQ(log.CountContaining("did not finish within 1 ms"), 1);
    // Given up on, the decode has stopped (in its one band, at an allocation): nothing of it is left running.
    EXPECT_EQ(SvgDecoder::DecodesRun() - decodes, 1u);
    SvgDecoder::SetBudget(std::chrono::milliseconds(60000));
    EXPECT_NE(cache.SpriteTexture(assets.FindSprite("red")), nullptr);
    SvgDecoder::SetBudget(std::chrono::milliseconds(2000));
}

// A costly picture loaded behind the frames and given up on for time stops within a band on its worker, which is
// then free for the next picture; the given-up picture is never put in, and is not tried again at every use.
TEST(TextureCacheLoading, AGivenUpDecodeStopsOnItsWorkerAndIsNeverUsed) {
    OffscreenScene s;
    WriteFile(s.Dir() + "/sprites/costly.svg", FourBands());
    ASSERT_TRUE(s.MustLoad(R"({"assets": {"sprites": ["costly", "red"]}, "objects": []})"));
    TextureCache& cache = s.Pictures().Textures();
    const AssetTable& assets = s.GetEngine().GetAssets();
    LogCapture log;
    {
        const WorkClock clock(std::chrono::milliseconds(1500));
        const uint64_t decodes = SvgDecoder::DecodesRun();
        cache.LoadInBackground({assets.FindSprite("costly")});
        cache.FinishBackgroundLoads();
        EXPECT_EQ(SvgDecoder::DecodesRun() - decodes, 2u) << "two of its four bands begun, then it stopped";
    }
    EXPECT_EQ(log.CountContaining("sprite costly: cannot load"), 1);
    EXPECT_EQ(log.CountContaining("did not finish within 1500 ms"), 1);
    EXPECT_FALSE(cache.IsLoaded(assets.FindSprite("costly")));
    EXPECT_EQ(cache.SpriteTexture(assets.FindSprite("costly")), nullptr);
    cache.LoadInBackground({assets.FindSprite("red")});
    cache.FinishBackgroundLoads();
    EXPECT_TRUE(cache.IsLoaded(assets.FindSprite("red"))) << "the worker is free for the next picture";
    EXPECT_EQ(log.CountContaining("sprite costly"), 1);
}

} // namespace
} // namespace snow::test

namespace snow::test {
namespace {

/// The texture's size in pixels.
std::pair<int, int> TextureSize(SDL_Texture* t) {
    int w = 0;
    int h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    return {w, h};
}

// A picture drawn at one size is made at that size and looks the same.
TEST(TextureCacheDrawnSize, MadeAtTheDrawnSize) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(R"({"assets": {"sprites": ["half", "red"]}, "objects": [
        {"name": "Camera", "components": [{"type": "Camera"}]},
        {"name": "Canvas", "size": [720, 1280], "components": [{"type": "Canvas"}], "children": [
          {"name": "Half", "position": [-150, 0], "size": [60, 60], "components": [{"type": "Image", "sprite": "half"}]},
          {"name": "Red", "position": [150, 0], "size": [80, 80], "components": [{"type": "Image", "sprite": "red"}]}
        ]}]})"));
    TextureCache& cache = s.Pictures().Textures();
    const AssetTable& assets = s.GetEngine().GetAssets();
    SceneObject* red = s.Scene().Find("Canvas/Red");
    s.Step();
    const Rgb leftScaled = s.At({-165.0f, 0.0f});
    const Rgb rightScaled = s.At({-135.0f, 0.0f});
    // The red square grows every frame, as under a tween: it is never made again at any one of those sizes.
    for (int frame = 0; frame < 40; ++frame) {
        red->SetSize({80.0f + static_cast<float>(frame), 80.0f + static_cast<float>(frame)});
        s.Step();
    }
    cache.FinishResizes();
    EXPECT_EQ(TextureSize(cache.SpriteTexture(assets.FindSprite("half"))), std::make_pair(60, 60));
    EXPECT_EQ(TextureSize(cache.SpriteTexture(assets.FindSprite("red"))), std::make_pair(100, 100));
    EXPECT_EQ(cache.PictureSize(assets.FindSprite("half")), (Vec2{100.0f, 100.0f})) << "hit tests keep the original";
    s.Step();
    EXPECT_TRUE(Near(s.At({-165.0f, 0.0f}), leftScaled)) << "the opaque half stays where it was";
    EXPECT_TRUE(Near(s.At({-135.0f, 0.0f}), rightScaled)) << "and so does the transparent one";
}

} // namespace
} // namespace snow::test

namespace snow::test {
namespace {

// Behind the frames every picture loads but those kept for first use.
TEST(TextureCacheLoading, BackgroundLoadsAllButFirstUse) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(R"({"assets": {"sprites": ["red", "half", "tall"], "spritesOnFirstUse": ["tall"]},
                               "objects": []})"));
    TextureCache& cache = s.Pictures().Textures();
    const AssetTable& assets = s.GetEngine().GetAssets();
    cache.LoadInBackground(AllSprites(s.GetEngine()));
    cache.FinishBackgroundLoads();
    EXPECT_TRUE(cache.IsLoaded(assets.FindSprite("red")));
    EXPECT_TRUE(cache.IsLoaded(assets.FindSprite("half")));
    EXPECT_FALSE(cache.IsLoaded(assets.FindSprite("tall")));
    EXPECT_NE(cache.SpriteTexture(assets.FindSprite("tall")), nullptr) << "drawn after all, it loads then";
    EXPECT_FLOAT_EQ(cache.AlphaAt(assets.FindSprite("half"), 0.75f, 0.5f), 0.0f) << "a hit test reads the alpha";
}

// While deferring a missing picture is noted not loaded.
TEST(TextureCacheLoading, DeferringNotesAMissingPicture) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(kScene));
    TextureCache& cache = s.Pictures().Textures();
    const Sprite red = s.GetEngine().GetAssets().FindSprite("red");
    cache.SetDeferMissing(true);
    EXPECT_EQ(cache.SpriteTexture(red), nullptr);
    EXPECT_EQ(cache.SpriteTexture(red), nullptr);
    cache.SetDeferMissing(false);
    EXPECT_EQ(cache.TakeMissing(), std::vector<Sprite>{red}) << "noted once";
    EXPECT_TRUE(cache.TakeMissing().empty());
    EXPECT_NE(cache.SpriteTexture(red), nullptr);
}

} // namespace
} // namespace snow::test

namespace snow::test {
namespace {

// The title's pictures during a run, the story's once it is over: pictures of screens that have gone are let go,
// and come back, looking the same, when their screen does.
constexpr const char* kTwoScreens = R"({"assets": {"sprites": ["red", "white", "tall", "big"]}, "objects": [
    {"name": "Camera", "components": [{"type": "Camera"}]},
    {"name": "Canvas", "size": [720, 1280], "components": [{"type": "Canvas"}], "children": [
      {"name": "First", "children": [
        {"name": "Big", "position": [0, 200], "size": [400, 400], "components": [{"type": "Image", "sprite": "big"}]},
        {"name": "Red", "position": [0, -200], "size": [100, 100], "components": [{"type": "Image", "sprite": "red"}]}
      ]},
      {"name": "Second", "active": false, "children": [
        {"name": "White", "position": [0, -400], "size": [100, 100], "components": [{"type": "Image", "sprite": "white"}]}
      ]}
    ]}]})";

class TextureCacheLettingGo : public testing::Test {
protected:
    void SetUp() override {
        // 400 x 400 is 640 KB of pixels: as large as a panel.
        WriteFile(s.Dir() + "/sprites/big.svg",
                  R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400" viewBox="0 0 400 400">)"
                  R"(<rect width="400" height="400" fill="#2050c0"/><circle cx="200" cy="200" r="120" fill="#f0c020"/>)"
                  R"(</svg>)");
        ASSERT_TRUE(s.MustLoad(kTwoScreens));
        first = s.Scene().Find("Canvas/First");
        second = s.Scene().Find("Canvas/Second");
    }
    [[nodiscard]] bool Loaded(const char* name) {
        return s.Pictures().Textures().IsLoaded(s.GetEngine().GetAssets().FindSprite(name));
    }
    /// Hides the first screen and shows the second within one frame, as a tap on a button does.
    void ToSecond() {
        first->SetActive(false);
        second->SetActive(true);
        s.Step();
    }
    void ToFirst() {
        second->SetActive(false);
        first->SetActive(true);
        s.Step();
    }

    OffscreenScene s;
    SceneObject* first = nullptr;
    SceneObject* second = nullptr;
};

// A picture not drawn for a while is let go and comes back looking the same.
TEST_F(TextureCacheLettingGo, AnUnusedPictureComesBackTheSame) {
    ASSERT_TRUE(s.Pictures().Textures().LoadSprite(s.GetEngine().GetAssets().FindSprite("tall")));
    s.Step(2);
    const Rgb red = s.At({0.0f, -200.0f});
    const Rgb big = s.At({0.0f, 200.0f});
    // There and straight back: the large picture is one that comes and goes, so from now on only time lets it go.
    ToSecond();
    ToFirst();
    ToSecond();
    EXPECT_TRUE(Loaded("big"));
    s.Step(290);
    EXPECT_TRUE(Loaded("big"));
    s.Step(20);
    EXPECT_FALSE(Loaded("big")) << "a large picture not drawn for five seconds' worth of frames";
    EXPECT_TRUE(Loaded("red")) << "a small one stays longer: it may be a pickup that comes by now and then";
    s.Step(3600);
    EXPECT_FALSE(Loaded("red")) << "but not for ever";
    EXPECT_TRUE(Loaded("white"));
    EXPECT_TRUE(Loaded("tall")) << "one loaded ahead and never drawn waits for its first use";
    ToFirst();
    EXPECT_TRUE(Loaded("red"));
    EXPECT_TRUE(Loaded("big"));
    EXPECT_EQ(s.At({0.0f, -200.0f}), red) << "drawn within the frame that needs it";
    EXPECT_EQ(s.At({0.0f, 200.0f}), big);
}

// A screen that brings new pictures lets the last ones large pictures go first.
TEST_F(TextureCacheLettingGo, NewScreenFreesLargeOldFirst) {
    s.Step(2);
    const Rgb big = s.At({0.0f, 200.0f});
    ToSecond(); // "white" is new: the frame loads it
    EXPECT_TRUE(Loaded("white"));
    EXPECT_EQ(s.At({0.0f, -400.0f}), (Rgb{255, 255, 255}));
    EXPECT_FALSE(Loaded("big")) << "the screen just left behind holds no megabytes meanwhile";
    EXPECT_TRUE(Loaded("red")) << "a small picture is kept";

    // Back straight away: the large picture comes back, so it is one that comes and goes by itself.
    ToFirst();
    EXPECT_EQ(s.At({0.0f, 200.0f}), big);
    s.Step(3610);
    ASSERT_FALSE(Loaded("white")) << "let go once not drawn for a while";
    ToSecond(); // brings "white" in again
    EXPECT_TRUE(Loaded("white"));
    EXPECT_TRUE(Loaded("big")) << "not let go at a change of screen again";
}

} // namespace
} // namespace snow::test
