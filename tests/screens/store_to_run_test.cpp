#include <string>

#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "core/preference_keys.h"
#include "game_session.h"
#include "run/ship_collision.h"
#include "script.h"
#include "support/test_dir.h"
#include "trace_sinks.h"

namespace snow::test {
namespace {

// A player's whole loop through the store, driven as a script drives the game: the coins a run earned buy boat two,
// and the next run is ridden on it with its armour and three lives.
constexpr const char* kBuyAndRide = R"(
1.0 click Root/TitleScreen/StoreButton
2.0 click Root/StoreScreen/Grid/Boat2
2.5 click Root/StoreScreen/BackButton
3.0 click Root/TitleScreen/PlayButton
4.0 click Root/CinematicScreen/skipButton
6.0 dump ShipCollision
6.0 dump GameManager
)";

// A vehicle bought and chosen in the store is the vehicle of the next run.
TEST(StoreToRun, TheChosenVehicleRides) {
    const std::string dir = FreshTestDir();
    {
        PreferenceStore earned;
        earned.Open(dir);
        earned.SetInt(pref::kCoins, 600);
        ASSERT_TRUE(earned.Save());
    }
    MemoryTraceSink sink;
    SessionConfig config;
    config.dataDir = dir;
    config.trace = &sink;
    GameSession game(config);
    ASSERT_TRUE(game.Load()) << game.LoadError();
    ScriptParseResult script = ParseScript(kBuyAndRide, "buy.txt");
    ASSERT_TRUE(script.error.empty()) << script.error;
    game.SetScript(script.commands);
    game.RunSeconds(6.2);

    Scene& scene = game.GetEngine().GetScene();
    SceneObject* boat = scene.FindPath("Root/RunScreen/Lanes/Vehicles/Boat2");
    ASSERT_NE(boat, nullptr);
    EXPECT_TRUE(boat->ActiveInHierarchy());
    EXPECT_FALSE(scene.FindPath("Root/RunScreen/Lanes/Vehicles/Boat1")->ActiveInHierarchy());
    ASSERT_NE(boat->GetComponent<ShipCollision>(), nullptr);
    EXPECT_EQ(boat->GetComponent<ShipCollision>()->armour, 1);
    EXPECT_EQ(GameManager::Instance()->lifeHit, 3);
    EXPECT_EQ(Prefs::GetInt(pref::kCoins), 100);

    int dumps = 0;
    for (const std::string& line : sink.lines) {
        if (line.find("\"ev\":\"dump\"") == std::string::npos) {
            continue;
        }
        ++dumps;
        if (line.find("\"target\":\"ShipCollision\"") != std::string::npos) {
            EXPECT_NE(line.find("\"path\":\"Root/RunScreen/Lanes/Vehicles/Boat2\""), std::string::npos) << line;
            EXPECT_NE(line.find("\"armour\":1"), std::string::npos);
        } else {
            EXPECT_NE(line.find("\"lifeHit\":3"), std::string::npos);
        }
    }
    EXPECT_EQ(dumps, 2);
}

} // namespace
} // namespace snow::test
