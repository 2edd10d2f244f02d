#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "offscreen_scene.h"
#include "platform/log.h"
#include "platform/sdl/texture_cache.h"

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

} // namespace
} // namespace snow::test
