// The real screens of the default scene, drawn headless with the desktop backend's drawing code. An object counts as
// drawn at its place when hiding it changes the picture inside its rectangle; a hidden object counts as not drawn
// when showing it changes the picture. Every picture is kept under the build's test-output folder.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/scene_object.h"
#include "platform/sdl/texture_cache.h"
#include "platform/storage/preference_store.h"
#include "platform/ui/ui.h"
#include "run/ship_collision.h"
#include "support/rendered_game.h"

namespace snow::test {
namespace {

TEST(RenderedScreens, TheTitleScreen) {
    RenderedGame g;
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(1.0);
    g.Keep("title");
    EXPECT_GT(g.DistinctColours(), 50u) << "not blank";
    for (const char* path : {"Root/TitleScreen/Logo", "Root/TitleScreen/Logo/Name", "Root/TitleScreen/PlayButton",
                             "Root/TitleScreen/StoreButton", "Root/TitleScreen/SettingsButton"}) {
        ExpectDrawn(g, path);
    }
    ExpectHiddenAndNotDrawn(g, "Root/TitleScreen/quitPopUp");
}

TEST(RenderedScreens, TheCinematicAtFifteenSeconds) {
    RenderedGame g;
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(0.5);
    ASSERT_TRUE(g.Session().Click("Root/TitleScreen/PlayButton"));
    g.Session().RunSeconds(15.0);
    g.Keep("cinematic-15s");
    EXPECT_GT(g.DistinctColours(), 50u);
    ExpectDrawn(g, "Root/CinematicScreen/then");
    ExpectDrawn(g, "Root/CinematicScreen/pannelOne");
    ExpectHiddenAndNotDrawn(g, "Root/CinematicScreen/skipButton");
    ExpectHiddenAndNotDrawn(g, "Root/CinematicScreen/textTwo");
}

TEST(RenderedScreens, ARunAtTwentySeconds) {
    RenderedGame g(/*autoplay=*/true); // the bot keeps the vehicle alive, as a player would
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(0.5);
    ASSERT_TRUE(g.Session().Call("MenuManager", "PushMenu", "MainMenuScene", true));
    g.Session().RunSeconds(20.0);
    g.Keep("run-20s");
    EXPECT_GT(g.DistinctColours(), 50u);
    ExpectDrawn(g, "Root/RunScreen/Lanes/Vehicles/Boat1");
    ExpectDrawn(g, "Root/RunScreen/HUD/Coins/Count", 0.02);
    ExpectDrawn(g, "Root/RunScreen/HUD/Distance", 0.02);
    ExpectDrawn(g, "Root/RunScreen/HUD/LaneLeft");
    ExpectHiddenAndNotDrawn(g, "Root/RunScreen/PauseMenu");
    ExpectHiddenAndNotDrawn(g, "Root/RunScreen/GameOverPopUp");
    // What is on its way down the lanes is drawn where it is.
    std::vector<SceneObject*> lane = g.Find("Root/RunScreen/Lanes/Hurdles")->Children();
    lane.push_back(g.Find("Root/RunScreen/Lanes/Fuel"));
    int onScreen = 0;
    for (SceneObject* o : lane) {
        const Vec3 p = o->Position();
        if (o->ActiveInHierarchy() && p.y < 560.0f && p.y > -560.0f) {
            ++onScreen;
            ExpectDrawn(g, o->Path());
        }
    }
    EXPECT_GT(onScreen, 0) << "something comes down the lanes at 20 s";
}

// Every backdrop is a full-screen picture of several megabytes: a run draws, and so loads, its own level's only,
// from its first frame on.
TEST(RenderedScreens, ARunDrawsOnlyItsOwnLevelsBackdrops) {
    // The bot gets there as a player does: a tap on play, a tap on the story's skip button, whose click shows the
    // run within that frame.
    RenderedGame g(/*autoplay=*/true);
    ASSERT_TRUE(g.Ready());
    for (int frame = 0; frame < 1200 && !g.Find("Root/RunScreen"); ++frame) {
        g.Session().Frame();
    }
    ASSERT_NE(g.Find("Root/RunScreen"), nullptr);
    g.Session().RunSeconds(1.0);
    const TextureCache& textures = g.Pictures().Textures();
    const AssetTable& assets = g.Session().GetEngine().GetAssets();
    for (const char* shown : {"bg_back_2", "bg2_2", "bg1_2"}) {
        EXPECT_TRUE(textures.IsLoaded(assets.FindSprite(shown))) << shown;
    }
    for (const char* other : {"bg2_0", "bg2_1", "bg1_0", "bg1_1"}) {
        EXPECT_FALSE(textures.IsLoaded(assets.FindSprite(other))) << other << " was drawn in a run";
    }
}

TEST(RenderedScreens, TheGameOverPanel) {
    RenderedGame g;
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(0.5);
    ASSERT_TRUE(g.Session().Call("MenuManager", "PushMenu", "MainMenuScene", true));
    g.Session().RunSeconds(12.0);
    ASSERT_TRUE(g.Session().Call("ShipCollision", "Dead", "", false));
    // Past the camera's close-up of the wreck and the quote typing itself out.
    g.Session().RunSeconds(7.5);
    g.Keep("game-over");
    ASSERT_NE(g.Find("Root/RunScreen/GameOverPopUp"), nullptr);
    EXPECT_TRUE(g.Find("Root/RunScreen/GameOverPopUp")->ActiveInHierarchy());
    for (const char* path : {"Root/RunScreen/GameOverPopUp/Panel", "Root/RunScreen/GameOverPopUp/Cause",
                             "Root/RunScreen/GameOverPopUp/Score",
                             "Root/RunScreen/GameOverPopUp/Quote", "Root/RunScreen/GameOverPopUp/PlayButton",
                             "Root/RunScreen/GameOverPopUp/BackButton"}) {
        ExpectDrawn(g, path, 0.02);
    }
}

/// Drawn, and nothing of it outside its own box (but for the few pixels of a text's outline).
void ExpectDrawnWithinItsBox(RenderedGame& g, const std::string& path) {
    SceneObject* o = g.Find(path);
    ASSERT_NE(o, nullptr) << path;
    const size_t near = g.ChangedByToggling(*o, 4.0f);
    EXPECT_GT(near, 100u) << path << " is not drawn";
    EXPECT_EQ(g.ChangedByToggling(*o, 80.0f), near) << path << " spills out of its box";
}

// The largest values a player can reach: a purse of millions and a run of 100,000 km. Every counter stays on one
// line inside its box, and the HUD keeps 16 px from the screen's edges.
TEST(RenderedScreens, CountersAtTheirLargestValues) {
    RenderedGame g; // no bot: it would leave the title at once, and the run ends before its first hurdle
    ASSERT_TRUE(g.Ready());
    PreferenceStore& prefs = g.Session().GetEngine().GetPrefs();
    prefs.SetInt("Coins", 9999999);
    prefs.SetInt("highscore", 99990);
    g.Session().RunSeconds(1.0);
    g.Keep("title-largest-values");
    ExpectDrawnWithinItsBox(g, "Root/TitleScreen/Purse/Count");
    ExpectDrawnWithinItsBox(g, "Root/TitleScreen/Best/Count");

    ASSERT_TRUE(g.Session().Call("MenuManager", "PushMenu", "MainMenuScene", true));
    g.Session().RunSeconds(1.0);
    auto* ship = g.Session().GetEngine().GetScene().FindFirst<ShipCollision>();
    ASSERT_NE(ship, nullptr);
    ship->distanceCount = 9999;
    ship->DistanceCounter();
    g.Session().RunSeconds(0.1);
    g.Keep("run-largest-values");
    EXPECT_EQ(g.Find("Root/RunScreen/HUD/Distance")->GetComponent<Text>()->Value(), "Distance : 100000km");
    EXPECT_EQ(g.Find("Root/RunScreen/HUD/Coins/Count")->GetComponent<Text>()->Value(), "10000009");
    ExpectDrawnWithinItsBox(g, "Root/RunScreen/HUD/Coins/Count");
    ExpectDrawnWithinItsBox(g, "Root/RunScreen/HUD/Distance");
    for (const char* path : {"Hearts/Heart1", "Coins/Plate", "PauseButton", "MeterIcon", "Meter", "DistancePlate",
                             "Armour/Bar1", "Armour/Bar4", "Shield"}) {
        const SceneObject* o = g.Find(std::string("Root/RunScreen/HUD/") + path);
        ASSERT_NE(o, nullptr) << path;
        const Vec3 p = o->Position();
        const Vec3 s = o->WorldScale();
        EXPECT_GE(p.x - o->Size().x * s.x / 2, -360.0f + 16.0f) << path;
        EXPECT_LE(p.x + o->Size().x * s.x / 2, 360.0f - 16.0f) << path;
        EXPECT_LE(p.y + o->Size().y * s.y / 2, 640.0f - 16.0f) << path;
    }

    ASSERT_TRUE(g.Session().Call("ShipCollision", "Dead", "", false));
    g.Session().RunSeconds(7.5); // past the close-up of the wreck
    g.Keep("game-over-largest-values");
    EXPECT_EQ(g.Find("Root/RunScreen/GameOverPopUp/Best")->GetComponent<Text>()->Value(), "Best: 100000 Meters");
    ExpectDrawnWithinItsBox(g, "Root/RunScreen/GameOverPopUp/Score");
    ExpectDrawnWithinItsBox(g, "Root/RunScreen/GameOverPopUp/Best");
    ExpectDrawnWithinItsBox(g, "Root/RunScreen/GameOverPopUp/Cause");
    ExpectDrawn(g, "Root/RunScreen/GameOverPopUp/NewBest", 0.05); // turned a little: it may leave its box
}

} // namespace
} // namespace snow::test
