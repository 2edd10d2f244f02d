// The house ads drawn over the real screens with the desktop backend's drawing code; the pictures stay under the
// build's test-output folder (house-banner.png, house-interstitial.png, house-video.png).

#include <gtest/gtest.h>

#include "platform/scene/scene_object.h"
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

} // namespace
} // namespace snow::test
