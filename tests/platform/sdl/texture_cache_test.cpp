#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "offscreen_scene.h"
#include "platform/log.h"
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

TEST(TextureCacheLoading, LoadsEveryPictureOnWorkersAndReportsEachOne) {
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
TEST(TextureCacheLoading, OnlyCheckedSvgIsDecodedAndASlowOneRunsOutOfTime) {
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
    EXPECT_EQ(cache.SpriteTexture(assets.FindSprite("slow")), nullptr);
    EXPECT_EQ(log.CountContaining("did not finish within 1 ms"), 1);
    SvgDecoder::SetBudget(std::chrono::milliseconds(60000));
    EXPECT_NE(cache.SpriteTexture(assets.FindSprite("red")), nullptr);
    // The decode given up on still finishes and frees what it made.
    for (int i = 0; i < 600 && SvgDecoder::AbandonedRunning() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(SvgDecoder::AbandonedRunning(), 0u);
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

TEST(TextureCacheDrawnSize, APictureDrawnAtOneSizeIsMadeAtThatSizeAndLooksTheSame) {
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

TEST(TextureCacheLoading, BehindTheFramesEveryPictureLoadsButThoseKeptForFirstUse) {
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

TEST(TextureCacheLoading, WhileDeferringAMissingPictureIsNotedNotLoaded) {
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
