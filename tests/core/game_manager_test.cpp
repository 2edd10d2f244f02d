/*
 * Checks what GameManager does on its first frame, when it fills in missing preferences and resets
 * its flags, and what it does later: screen captures, its state callback and creation on demand.
 * Loading a scene does not run that frame, so tests can look at or prepare the state before the
 * first Step. Preference writes are followed through the trace, which shows their order and which
 * keys were left alone, while the store and the file on disk show the values. Tests that need the
 * file or a second launch use a data directory of their own.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/game_manager.h"
#include "core/preference_keys.h"
#include "menus/menu_manager.h"
#include "support/case_name.h"
#include "support/headless_scene.h"
#include "support/test_dir.h"
#include "trace_sinks.h"

namespace snow::test {
namespace {

// carRow and isCarHit are given values that differ from what the first frame resets them to, so
// the reset can be seen.
constexpr const char* kManagerScene = R"({"objects": [
    {"name": "GameManager", "components": [{"type": "GameManager", "initialState": "StartScene",
                                             "carRow": 1, "isCarHit": true}]}
]})";

// The values are written out here rather than taken from pref::kSeeded, so a changed default fails
// the tests. LifeHit is the only one that is not 0. A std::map sorts its keys, so it cannot serve
// to check the order of writing.
const std::map<std::string, int32_t> kDefaults = {
    {"RateUs", 0},      {"RemoveAds", 0},   {"BoatNum", 0},       {"sound", 0},        {"vibration", 0},
    {"Coins", 0},       {"boatTwoLock", 0}, {"boatThreeLock", 0}, {"boatFourLock", 0}, {"boatFiveLock", 0},
    {"boatSixLock", 0}, {"LifeHit", 3},     {"Armour", 0},        {"highscore", 0},
};

/// The keys of the "pref" trace events, in the order they were written.
std::vector<std::string> WrittenKeys(const MemoryTraceSink& sink) {
    std::vector<std::string> keys;
    for (const std::string& line : sink.Matching(R"("ev":"pref")")) {
        // An event without a "key" field makes at() throw, which fails the test instead of
        // dropping the event.
        keys.push_back(nlohmann::json::parse(line).at("key").get<std::string>());
    }
    return keys;
}

// A fresh store gets the fourteen defaults in order and one save.
TEST(GameManagerSeeding, AFreshStoreGetsTheDefaults) {
    EngineConfig config;
    config.dataDir = FreshTestDir();
    HeadlessScene s(config);
    MemoryTraceSink sink;
    // Attached before loading, so a write made too early, during the load, would be recorded as
    // well.
    s.GetEngine().GetTrace().SetSink(&sink);
    ASSERT_TRUE(s.MustLoad(kManagerScene));
    EXPECT_TRUE(s.GetEngine().GetPrefs().All().empty()) << "nothing is seeded before the first frame";
    s.Step();

    const PreferenceStore& prefs = s.GetEngine().GetPrefs();
    for (const auto& [key, value] : kDefaults) {
        // All but one of the defaults are 0, so the value alone would hardly tell a seeded key
        // from a missing one.
        EXPECT_TRUE(prefs.HasKey(key)) << key;
        EXPECT_EQ(prefs.GetInt(key), value) << key;
    }
    std::vector<std::string> order;
    // The order comes from the seeding table itself; the values were checked against kDefaults
    // above.
    for (const auto& seeded : pref::kSeeded) {
        order.emplace_back(seeded.key);
    }
    EXPECT_EQ(WrittenKeys(sink), order);
    EXPECT_EQ(prefs.SaveCount(), 1);
    EXPECT_EQ(sink.Count(R"("ev":"save")"), 1);

    // With exceptions switched off, bad or empty text parses to a discarded value, and the
    // is_object check then fails the test cleanly. The fallback of -1 below is no key's default,
    // so a key missing from the file fails too.
    nlohmann::json onDisk = nlohmann::json::parse(ReadFile(config.dataDir + "/prefs.json"), nullptr, false);
    ASSERT_TRUE(onDisk.is_object());
    for (const auto& [key, value] : kDefaults) {
        EXPECT_EQ(onDisk.value(key, -1), value) << key;
    }
    s.Step(10);
    EXPECT_EQ(prefs.SaveCount(), 1) << "seeding happens once";
    s.GetEngine().GetTrace().SetSink(nullptr);
}

struct KeptCase : NamedCase {
    // Preferences present before the manager's first frame; they may include keys that the seeding
    // does not know.
    std::map<std::string, int32_t> stored;
};

class GameManagerSeedingKeeps : public testing::TestWithParam<KeptCase> {};

// The seeding keeps the values already stored and writes only the missing keys.
TEST_P(GameManagerSeedingKeeps, StoredValues) {
    HeadlessScene s;
    MemoryTraceSink sink;
    // Stored before the sink is attached, so the trace holds only the writes that come from the
    // seeding.
    for (const auto& [key, value] : GetParam().stored) {
        s.GetEngine().GetPrefs().SetInt(key, value);
    }
    s.GetEngine().GetTrace().SetSink(&sink);
    ASSERT_TRUE(s.MustLoad(kManagerScene));
    s.Step();
    s.GetEngine().GetTrace().SetSink(nullptr);

    const PreferenceStore& prefs = s.GetEngine().GetPrefs();
    for (const auto& [key, value] : kDefaults) {
        auto stored = GetParam().stored.find(key);
        EXPECT_EQ(prefs.GetInt(key), stored == GetParam().stored.end() ? value : stored->second) << key;
    }
    // Covers the stored keys that are not in kDefaults, such as removeAd, which the loop above
    // never visits.
    for (const auto& [key, value] : GetParam().stored) {
        EXPECT_EQ(prefs.GetInt(key), value) << key;
    }
    std::vector<std::string> written = WrittenKeys(sink);
    for (const std::string& key : written) {
        EXPECT_EQ(GetParam().stored.count(key), 0u) << key << " was overwritten";
    }
    // Only stored keys that are also defaults lower the number of writes. UnknownKeys stores three
    // keys but only highscore is seeded, so 14 - 1 = 13 writes are expected; EveryKey leaves 14 -
    // 14 = 0.
    size_t storedSeeded = 0;
    for (const auto& [key, value] : GetParam().stored) {
        storedSeeded += kDefaults.count(key);
    }
    EXPECT_EQ(written.size(), kDefaults.size() - storedSeeded);
}

// ZeroLivesStayZero matters most: a stored LifeHit of 0 must not turn into the default 3, so the
// seeding has to ask whether a key exists, not whether its value is 0. CoinsWithoutLifeHit shows
// that one stored key does not stop the others from being seeded.
INSTANTIATE_TEST_SUITE_P(
    , GameManagerSeedingKeeps,
    testing::Values(KeptCase{"CoinsWithoutLifeHit", {{"Coins", 1234}}},
                    KeptCase{"FewerLivesSoundOff", {{"LifeHit", 1}, {"sound", 1}, {"Armour", 4}}},
                    KeptCase{"ZeroLivesStayZero", {{"LifeHit", 0}}},
                    KeptCase{"UnknownKeys", {{"removeAd", 1}, {"feedBack", 1}, {"highscore", 90}}},
                    KeptCase{"EveryKey",
                             {{"RateUs", 2},
                              {"RemoveAds", 3},
                              {"BoatNum", 5},
                              {"sound", 1},
                              {"vibration", 1},
                              {"Coins", 9},
                              {"boatTwoLock", 1},
                              {"boatThreeLock", 1},
                              {"boatFourLock", 1},
                              {"boatFiveLock", 1},
                              {"boatSixLock", 1},
                              {"LifeHit", 7},
                              {"Armour", 2},
                              {"highscore", 40}}}),
    CaseName{});

// After its first frame AdFree is one and the lane flags are reset.
TEST(GameManager, FirstFrameResetsTheFlags) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kManagerScene));
    auto* gm = s.Get<GameManager>("GameManager");
    EXPECT_EQ(gm->AdFree, 0);
    EXPECT_EQ(gm->carRow, 1);
    s.Step(3);
    EXPECT_EQ(gm->AdFree, 1);
    EXPECT_EQ(gm->carRow, 0);
    EXPECT_FALSE(gm->isCarHit);
    // AdFree lives only in the component and is not saved, so each launch has to set it again.
    EXPECT_FALSE(s.GetEngine().GetPrefs().HasKey("AdFree"));
}

TEST(GameManager, AdFreeStartsAgainOnTheNextLaunch) {
    EngineConfig config;
    config.dataDir = FreshTestDir();
    // Both launches share one data directory, so the second finds the preferences saved by the
    // first. The scene is destroyed at the end of each pass, before the next one opens the
    // directory.
    for (int launch = 0; launch < 2; ++launch) {
        HeadlessScene s(config);
        ASSERT_TRUE(s.MustLoad(kManagerScene));
        s.Step();
        EXPECT_EQ(s.Get<GameManager>("GameManager")->AdFree, 1) << "launch " << launch;
    }
}

// Still seeds the store when its type is already quitting.
TEST(GameManager, SeedsEvenWhenQuitting) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "GameManager", "components": [{"type": "GameManager"}]},
        {"name": "Surplus", "components": [{"type": "GameManager"}]}
    ]})"));
    // Destroying one GameManager marks the whole type as quitting, so the accessor refuses to hand
    // out the one that remains. AdFree is set through the accessor and stays 0, while the seeding
    // does not depend on it and still runs and saves once.
    s.GetScene().Destroy(s.Find("Surplus"));
    LogCapture log;
    s.Step();
    EXPECT_EQ(log.CountContaining("already destroyed on application quit"), 1);
    EXPECT_EQ(s.Get<GameManager>("GameManager")->AdFree, 0) << "the accessor handed out none";
    EXPECT_EQ(s.GetEngine().GetPrefs().GetInt("LifeHit"), 3);
    EXPECT_EQ(s.GetEngine().GetPrefs().SaveCount(), 1);
}

// Releasing space captures the screen each time and holding captures nothing.
TEST(GameManager, SpaceReleaseCapturesEachTime) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kManagerScene));
    RecordingDevice& device = *s.GetEngine().GetRecordingDevice();
    s.Step();
    s.PressKey(Key::Space);
    s.Step(20);
    EXPECT_EQ(device.captures, 0) << "held down";
    // The release takes effect in the Step that follows, and that is where the capture is made.
    s.ReleaseKey(Key::Space);
    s.Step();
    EXPECT_EQ(device.captures, 1);
    EXPECT_EQ(device.lastCapture, "SomeLevel6.PNG");
    s.Step(5);
    s.TapKey(Key::Space);
    EXPECT_EQ(device.captures, 1) << "the press alone captures nothing";
    s.Step();
    EXPECT_EQ(device.captures, 2);
    // Both captures use the same file name, so it is the count that proves a second one was made.
    EXPECT_EQ(device.lastCapture, "SomeLevel6.PNG");
}

// One created on demand has no quotes and starts the menus with the run screen.
TEST(GameManager, MadeOnDemandStartsWithTheRun) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": []})"));
    // No frame is stepped, so the checks see the values that a manager has when no scene data sets
    // them.
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(gm->quotes.empty());
    EXPECT_EQ(gm->initialState, GameState::MainMenuScene);
    EXPECT_TRUE(gm->navigationManager.navigationStacks.empty());
}

TEST(GameManager, HoldsItsStateChangedCallbackOnlyWhileEnabled) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kManagerScene));
    auto* gm = s.Get<GameManager>("GameManager");
    // The callback is already registered after loading, before any frame has run.
    ASSERT_EQ(gm->GameStateChanged.size(), 1u);
    EXPECT_EQ(gm->GameStateChanged[0].name, "OnGameStateChanged");
    gm->SetEnabled(false);
    EXPECT_TRUE(gm->GameStateChanged.empty());
    gm->SetEnabled(true);
    // Switching the whole object off and on must remove and add the callback just as SetEnabled
    // does. A missed removal would leave two entries here.
    s.Find("GameManager")->SetActive(false);
    s.Find("GameManager")->SetActive(true);
    EXPECT_EQ(gm->GameStateChanged.size(), 1u);
}

TEST(GameManager, OnGameStateChangedMirrorsTheMenuManagersTop) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "GameManager", "components": [{"type": "GameManager"}]},
        {"name": "MenuManager", "components": [{"type": "MenuManager"}]}
    ]})"));
    auto* gm = s.Get<GameManager>("GameManager");
    // The stack is filled directly and its last element is the top, so RateUs is the state
    // expected in Stack_Peek. The callback is then called by hand, without stepping a frame.
    s.Get<MenuManager>("MenuManager")->navigationStack = {GameState::StartScene, GameState::RateUs};
    gm->GameStateChanged.at(0).call();
    EXPECT_EQ(gm->Stack_Peek, GameState::RateUs);
}

} // namespace
} // namespace snow::test
