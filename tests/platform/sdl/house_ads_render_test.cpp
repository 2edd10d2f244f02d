// The house ads drawn over the real screens with the desktop backend's drawing code; the pictures stay under the
// build's test-output folder (house-banner.png, house-interstitial.png, house-video.png, and every design of each
// kind at three widths: house-<kind>-<design>-<width>.png).

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/scene_object.h"
#include "platform/services/desktop/house_ad_layer.h"
#include "support/rendered_game.h"

namespace snow::test {
namespace {

TEST(RenderedHouseAds, TheBannerAtTheTopOfTheTitle) {
    RenderedGame g(false, /*online=*/true);
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(1.0);
    ASSERT_TRUE(g.Session().Call("AdsCallerManager", "ShowBanner", "", false));
    g.Session().RunFrames(1);
    g.Keep("house-banner");
    ExpectDrawn(g, "HouseAds/Banner");
    ExpectDrawn(g, "HouseAds/Banner/AdMark");
    ExpectDrawn(g, "Root/TitleScreen/PlayButton") ;
    EXPECT_GT(g.Find("HouseAds/Banner")->Position().y, 560.0f) << "along the top edge";
}

// The interstitial over the game over panel with its close button later.
TEST(RenderedHouseAds, InterstitialOverGameOver) {
    RenderedGame g(false, /*online=*/true);
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(0.8);
    ASSERT_TRUE(g.Session().Call("MenuManager", "PushMenu", "MainMenuScene", true));
    g.Session().RunSeconds(3.0);
    ASSERT_TRUE(g.Session().Call("ShipCollision", "Dead", "", false));
    g.Session().RunSeconds(1.7); // the game-over panel asks for the interstitial
    ASSERT_TRUE(g.Find("HouseAds/Interstitial")->ActiveInHierarchy());
    ExpectDrawn(g, "HouseAds/Interstitial/Panel");
    ExpectDrawn(g, "HouseAds/Interstitial/Countdown", 0.02);
    ExpectHiddenAndNotDrawn(g, "HouseAds/Interstitial/CloseButton");
    g.Session().RunSeconds(3.0);
    g.Keep("house-interstitial");
    ExpectDrawn(g, "HouseAds/Interstitial/CloseButton");
}

// The video over the title with its progress and skip button.
TEST(RenderedHouseAds, TheVideoOverTheTitle) {
    RenderedGame g(false, /*online=*/true);
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(1.0);
    ASSERT_TRUE(g.Session().Call("AdManager", "ShowAd", "", false));
    g.Session().RunSeconds(3.0);
    g.Keep("house-video");
    ASSERT_TRUE(g.Find("HouseAds/Video")->ActiveInHierarchy());
    ExpectDrawn(g, "HouseAds/Video/Progress");
    ExpectDrawn(g, "HouseAds/Video/Progress/Fill");
    ExpectDrawn(g, "HouseAds/Video/SkipButton");
    ExpectHiddenAndNotDrawn(g, "HouseAds/Video/Reward");
}

struct DesignKind {
    const char* panel;
    const char* name;
};

class RenderedHouseAdDesigns : public testing::TestWithParam<int> {};

// Every design of every kind, in turn, at a phone's smallest and largest sizes as well as the virtual one: its
// picture, headline and lines are drawn at their places, on the screen.
TEST_P(RenderedHouseAdDesigns, EveryDesignIsDrawnWhole) {
    const int width = GetParam();
    RenderedGame g(false, /*online=*/true, width);
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(1.0);
    HouseAdLayer* layer = g.Session().GetEngine().GetScene().FindFirst<HouseAdLayer>();
    ASSERT_NE(layer, nullptr);
    for (const DesignKind kind : {DesignKind{"Banner", "banner"}, DesignKind{"Interstitial", "interstitial"},
                                  DesignKind{"Video", "video"}}) {
        const std::string panel = std::string("HouseAds/") + kind.panel;
        const size_t designs = g.Find(panel + "/Creatives")->Children().size();
        EXPECT_GE(designs, 4u) << kind.name;
        for (size_t i = 0; i < designs; ++i) {
            if (kind.panel == std::string("Banner")) {
                layer->ShowBanner(true, true);
            } else if (kind.panel == std::string("Interstitial")) {
                layer->OpenInterstitial();
            } else {
                layer->OpenVideo(false);
            }
            g.Session().RunSeconds(0.1);
            std::string shown;
            for (const SceneObject* c : g.Find(panel + "/Creatives")->Children()) {
                shown = c->ActiveSelf() ? c->Name() : shown;
            }
            g.Keep("house-" + std::string(kind.name) + "-" + shown + "-" + std::to_string(width));
            const std::string design = panel + "/Creatives/" + shown;
            for (const char* part : {"Picture", "Headline"}) {
                ExpectDrawn(g, design + "/" + part, 0.05);
            }
            for (const SceneObject* c : g.Find(design)->Children()) {
                const Vec3 p = c->Position();
                const Vec3 sc = c->WorldScale();
                EXPECT_LE(std::abs(p.x) + c->Size().x * sc.x / 2, 360.0f) << design << "/" << c->Name();
            }
            if (kind.panel == std::string("Banner")) {
                layer->ShowBanner(false, true);
            } else {
                layer->ClosePanels();
            }
            g.Session().RunSeconds(0.05);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, RenderedHouseAdDesigns, testing::Values(360, 720, 1080),
                         [](const testing::TestParamInfo<int>& p) { return "Width" + std::to_string(p.param); });

} // namespace
} // namespace snow::test
