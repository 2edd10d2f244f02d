/*
 * Plays whole runs through a RunSession and checks what the draining meter, the ten-second
 * distance ticks and a wreck do to the screen, the stored preferences and the log. A test starts a
 * run, and one that rides on with RunUntil first calls StopWaves or MakeUntouchable so that the
 * run lasts to the moment it looks at. Mark() remembers a place in the log, and OneShots and
 * CountSince count only what came after it, so the mark has to be taken before the action under
 * test. The game-over tests call Dead() directly and wait about 1.5 seconds for the panel, then
 * read its texts or leave it by a button or a tap.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/preference_keys.h"
#include "menus/menu_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"
#include "run/main_menu_scene.h"
#include "run/ship_collision.h"
#include "run_session.h"
#include "support/case_name.h"
#include "visual/ui_text_type_writer.h"

namespace snow::test {
namespace {

using snow::test::PrintTo; // the cases print by their names

// The path must lead to an object that carries a Text, since neither lookup is checked here.
std::string TextAt(RunSession& s, std::string_view path) {
    return s.InRun(path)->GetComponent<Text>()->Value();
}

// ---- the meter ----

TEST(RunMeter, HoldsForTwoSecondsThenDrainsFivePerSecond) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.MakeUntouchable();
    Slider* meter = s.Meter();
    // A known full value makes the later readings plain sums: 100 less five for each second after
    // the hold.
    meter->maxValue = 100.0f;
    meter->SetValue(100.0f);
    // RunUntil takes a time on the run's clock, not a length to add, so this stops just short of
    // the two-second hold.
    s.RunUntil(1.95);
    EXPECT_FLOAT_EQ(meter->Value(), 100.0f);
    EXPECT_FALSE(s.Ship()->GameStarted());
    s.RunUntil(4.0);
    EXPECT_TRUE(s.Ship()->GameStarted());
    // Two seconds of drain at five per second take 10 off. The tolerance of 0.2 is worth 0.04
    // seconds of drain.
    EXPECT_NEAR(meter->Value(), 90.0f, 0.2f);
    s.RunUntil(6.0);
    EXPECT_NEAR(meter->Value(), 80.0f, 0.2f);
}

// A scene meter of a hundred lasts twenty seconds without fuel.
TEST(RunMeter, AHundredLastsTwentySeconds) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.StopWaves();
    const size_t mark = s.Mark();
    // Two seconds of hold plus 100 / 5 = 20 of drain put the end at 22, so the test looks at 21.9
    // and again at 22.1.
    s.RunUntil(2.0 + 20.0 - 0.1);
    EXPECT_EQ(s.OneShots(mark, "explosion"), 0);
    s.RunUntil(2.0 + 20.0 + 0.1);
    EXPECT_EQ(s.OneShots(mark, "explosion"), 1);
    EXPECT_TRUE(s.Ship()->MeterEmptied());
}

// The frame that empties it does not kill but the next one does.
TEST(RunMeter, TheFrameAfterEmptyKills) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.StopWaves();
    s.RunUntil(2.5);
    const size_t mark = s.Mark();
    // At five per second 0.01 lasts 0.002 seconds, so the next frame's drain uses it up. The hold
    // must be over by now, hence the 2.5 seconds above.
    s.Meter()->SetValue(0.01f);
    s.Frames(1);
    EXPECT_FLOAT_EQ(s.Meter()->Value(), 0.0f) << "the slider keeps the value at its minimum";
    EXPECT_FALSE(s.Ship()->MeterEmptied());
    EXPECT_EQ(s.OneShots(mark, "explosion"), 0);
    s.Frames(1);
    EXPECT_TRUE(s.Ship()->MeterEmptied());
    EXPECT_EQ(s.OneShots(mark, "explosion"), 1);
    // The explosion comes at once, but the panel waits for this scheduled call.
    EXPECT_TRUE(s.Ship()->IsCallPending("GameOver"));
}

// Two causes of death in one run must lead to one explosion, one burst and one game over.
TEST(RunMeter, AMeterThatEmptiesAfterAFatalHitAddsNothing) {
    RunSession s;
    ASSERT_TRUE(s.StartRun({{pref::kLifeHit, 1}}));
    s.StopWaves();
    s.RunUntil(2.5);
    const size_t mark = s.Mark();
    s.HitWith("Cruban_buoy");
    ASSERT_EQ(s.OneShots(mark, "explosion"), 1);
    // Counted after the hit, so the burst it made is part of the number compared below.
    const int effects = s.LiveEffects();
    s.Meter()->SetValue(0.01f);
    s.Seconds(0.2); // the burst of the hit is still alive: a second one would show
    EXPECT_TRUE(s.Ship()->MeterEmptied());
    EXPECT_EQ(s.OneShots(mark, "explosion"), 1);
    EXPECT_EQ(s.LiveEffects(), effects);
    EXPECT_EQ(s.GetEngine().GetScheduler().PendingCount(s.Ship()), 1u) << "one game-over call only";
    // With the 0.2 above this makes 1.6 seconds since the hit, enough for the scheduled game over
    // to run.
    s.Seconds(1.4);
    EXPECT_EQ(s.CountSince(mark, "How Many Times AD is Callled"), 1);
    EXPECT_TRUE(s.Shown("GameOverPopUp"));
}

// ---- distance and coins ----

TEST(RunDistance, TicksEveryTenSecondsAndPaysTenCoinsEachTime) {
    RunSession s;
    ASSERT_TRUE(s.StartRun({{pref::kCoins, 90}}));
    s.MakeUntouchable();
    EXPECT_EQ(TextAt(s, "HUD/Coins/Count"), "90");
    const size_t mark = s.Mark();
    s.RunUntil(9.9);
    EXPECT_EQ(s.Ship()->distanceCount, 0);
    // Ticks fall at 10, 20 and 30 seconds: three ticks show as 30km and add 3 x 10 coins to the
    // stored 90.
    s.RunUntil(35.0);
    EXPECT_EQ(s.Ship()->distanceCount, 3);
    EXPECT_EQ(TextAt(s, "HUD/Distance"), "Distance : 30km");
    EXPECT_EQ(Prefs::GetInt(pref::kCoins), 120);
    EXPECT_EQ(TextAt(s, "HUD/Coins/Count"), "120");
    EXPECT_EQ(s.CountSince(mark, "\"ev\":\"save\""), 3) << "each tick saves its coins";
}

// A purse near the integer limit stops there instead of wrapping.
TEST(RunDistance, APurseStopsAtTheLimit) {
    RunSession s;
    ASSERT_TRUE(s.StartRun({{pref::kCoins, 2147483640}}));
    s.MakeUntouchable();
    // The purse starts 7 below the limit, so the first tick of ten already reaches past it, and
    // the second tick starts from the limit itself.
    s.RunUntil(25.0);
    EXPECT_EQ(Prefs::GetInt(pref::kCoins), 2147483647);
}

// Two ticks in 21 seconds pay 20 coins. The run is left through the pause menu, without a game
// over, so the coins must have been stored by the ticks.
TEST(RunDistance, CoinsEarnedBeforeAnAbandonedRunAreKept) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.MakeUntouchable();
    s.RunUntil(21.0);
    s.Run()->OnPasueMenu();
    s.Run()->OnExitButtonPress();
    s.Seconds(1.0);
    EXPECT_EQ(Prefs::GetInt(pref::kCoins), 20);
}

// ---- game over ----

TEST(RunGameOver, ShowsQuoteAndDistanceLater) {
    RunSession s(5);
    ASSERT_TRUE(s.StartRun());
    s.StopWaves();
    s.Frames(10);
    const size_t mark = s.Mark();
    s.Ship()->Dead();
    // The two looks, at 1.45 and 1.55 seconds after the death, close in on the moment the panel
    // appears.
    s.Seconds(1.45);
    EXPECT_FALSE(s.Shown("GameOverPopUp"));
    s.Seconds(0.1);
    EXPECT_TRUE(s.Shown("GameOverPopUp"));
    // The text is the tick count with "0 Meters" put after it, so no ticks read as "00" and 12
    // ticks as "120".
    EXPECT_EQ(TextAt(s, "GameOverPopUp/Score"), "00 Meters");
    const std::vector<std::string>& quotes = RunSession::Manager().quotes;
    ASSERT_GE(quotes.size(), 10u);
    // The quote types itself out: what it will show is the typewriter's story, and it has begun.
    const auto* typed = s.InRun("GameOverPopUp/Quote")->GetComponent<UITextTypeWriter>();
    ASSERT_NE(typed, nullptr);
    const std::string quote = typed->story;
    // Only the first ten quotes count as valid. Their end iterator means not found, and the size
    // check above keeps begin() + 10 within the list.
    EXPECT_NE(std::find(quotes.begin(), quotes.begin() + 10, quote), quotes.begin() + 10) << quote;
    // rfind with position 0 can match only at the start, which makes it a prefix test. It holds
    // however many letters have been typed so far.
    EXPECT_EQ(quote.rfind(TextAt(s, "GameOverPopUp/Quote"), 0), 0u) << "shown so far: the start of it";
    EXPECT_FALSE(s.Shown("Lanes/Vehicles/Boat1")) << "the wreck goes with the panel";
    EXPECT_EQ(s.CountSince(mark, "\"clip\":\"BGz3\",\"source\":\"SoundManager\""), 1);
    EXPECT_EQ(s.CountSince(mark, "\"key\":\"highscore\""), 0) << "a run of 0 m beats no high score";
}

TEST(RunGameOver, SizesTheVehiclePictureToItsSprite) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    SceneObject* boat = s.InRun("GameOverPopUp/Boat");
    // A size set by hand first, so that the comparison below shows the game over resized the
    // picture.
    boat->SetSize({10.0f, 10.0f});
    s.Ship()->Dead();
    s.Seconds(1.6);
    EXPECT_EQ(boat->Size(), s.GetEngine().GetAssets().NativeSize(boat->GetComponent<Image>()->sprite));
}

struct HighScoreCase {
    int32_t ticks;
    int32_t stored;
    int32_t expected;
    // Whether the high score is saved at all; an equal score leaves the stored one untouched.
    bool written;
};

class RunHighScore : public ::testing::TestWithParam<HighScoreCase> {};

// Keeps the best of ten times the ticks.
TEST_P(RunHighScore, KeepsBestOfTenTimesTicks) {
    const HighScoreCase& c = GetParam();
    RunSession s;
    ASSERT_TRUE(s.StartRun({{pref::kHighscore, c.stored}}));
    s.StopWaves();
    const size_t mark = s.Mark();
    // Setting the ticks directly spares the ride: 12 of them would take two minutes.
    s.Ship()->distanceCount = c.ticks;
    s.Ship()->Dead();
    s.Seconds(1.6);
    EXPECT_EQ(Prefs::GetInt(pref::kHighscore), c.expected);
    EXPECT_EQ(s.CountSince(mark, "\"key\":\"highscore\""), c.written ? 1 : 0);
    EXPECT_EQ(TextAt(s, "GameOverPopUp/Score"), std::to_string(c.ticks) + "0 Meters");
    EXPECT_EQ(TextAt(s, "GameOverPopUp/Best"), "Best: " + std::to_string(c.expected) + " Meters");
    EXPECT_EQ(s.Shown("GameOverPopUp/NewBest"), c.written) << "only a run that beat the best says so";
}

// Twelve ticks make 120, tried against a best just passed, one equalled and one missed by a single
// metre. The zero case is a tie as well, so it writes nothing.
INSTANTIATE_TEST_SUITE_P(, RunHighScore,
                         ::testing::Values(HighScoreCase{12, 100, 120, true}, HighScoreCase{12, 120, 120, false},
                                           HighScoreCase{12, 121, 121, false}, HighScoreCase{0, 0, 0, false},
                                           HighScoreCase{1, 0, 10, true}),
                         [](const ::testing::TestParamInfo<HighScoreCase>& p) {
                             // Test names must be unique within the suite, and ticks alone would
                             // repeat, so the stored score is added: "Ticks12Stored100".
                             return "Ticks" + std::to_string(p.param.ticks) + "Stored" + std::to_string(p.param.stored);
                         });

struct AdCase {
    int32_t removeAd;
    int interstitials;
};

class RunGameOverAd : public ::testing::TestWithParam<AdCase> {};

// Asks for the interstitial unless ads are removed.
TEST_P(RunGameOverAd, AsksUnlessAdsRemoved) {
    RunSession s;
    ASSERT_TRUE(s.StartRun({{pref::kRemoveAd, GetParam().removeAd}}));
    const size_t mark = s.Mark();
    s.Ship()->Dead();
    s.Seconds(1.6);
    // The request is recognised by its log line, spelled here exactly as the game writes it.
    EXPECT_EQ(s.CountSince(mark, "How Many Times AD is Callled"), GetParam().interstitials);
}

INSTANTIATE_TEST_SUITE_P(, RunGameOverAd, ::testing::Values(AdCase{0, 1}, AdCase{1, 0}),
                         [](const ::testing::TestParamInfo<AdCase>& p) {
                             return "RemoveAd" + std::to_string(p.param.removeAd);
                         });

// ---- leaving the game-over panel ----

struct LeaveCase {
    std::string name;
    std::string button; ///< under GameOverPopUp; empty: a tap at `tap`
    // The menus expected afterwards, bottom first, so the last entry is the one on top.
    std::vector<GameState> stack;
    int banners;
    Vec2 tap{};
    // Added to the 1.5 seconds that bring the panel up; 0.9 and 1.05 fall on either side of the
    // first second, in which taps are ignored.
    double shownFor = 0.1; ///< seconds between the panel coming up and the tap
};

class RunGameOverButtons : public ::testing::TestWithParam<LeaveCase> {};

// Lead to the title or a new run.
TEST_P(RunGameOverButtons, Lead) {
    const LeaveCase& c = GetParam();
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    // Kept only to compare its address with that of the run screen after Play.
    MainMenuScene* first = s.Run();
    s.Ship()->Dead();
    s.Seconds(1.5);
    ASSERT_TRUE(s.Shown("GameOverPopUp"));
    s.Seconds(c.shownFor);
    // Taken once the panel is up, so only banners caused by leaving it are counted.
    const size_t mark = s.Mark();
    const int32_t runs = RunSession::Manager().FeedBack;
    if (c.button.empty()) {
        // Both halves of the tap are queued before any frame runs; the two frames below let the
        // game handle them and change menus.
        s.GetEngine().GetInput().PushPointer({PointerEvent::Type::Down, c.tap});
        s.GetEngine().GetInput().PushPointer({PointerEvent::Type::Up, c.tap});
    } else {
        s.Session().Click(std::string(RunSession::kRun) + "/GameOverPopUp/" + c.button);
    }
    s.Frames(2);
    EXPECT_EQ(s.Stack(), c.stack);
    EXPECT_EQ(s.CountSince(mark, "BANNER SHOWN"), c.banners);
    if (c.button == "PlayButton") {
        ASSERT_NE(s.Run(), nullptr);
        EXPECT_NE(s.Run(), first) << "a fresh run screen";
        EXPECT_EQ(RunSession::Manager().FeedBack, runs + 1);
        EXPECT_TRUE(s.Shown("Lanes/Vehicles/Boat1"));
        EXPECT_FALSE(s.Shown("GameOverPopUp"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    , RunGameOverButtons,
    ::testing::Values(
        LeaveCase{"Play", "PlayButton", {GameState::StartScene, GameState::MainMenuScene}, 0},
        LeaveCase{"Back", "BackButton", {GameState::StartScene}, 1},
        // On the panel itself a tap does nothing; beside it, it goes back to the title, but not
        // in the first second nor on the lane buttons, where the player's finger was.
        LeaveCase{"Tap", "", {GameState::StartScene}, 0, {0.0f, 500.0f}, 1.05},
        LeaveCase{"TapInTheFirstSecond", "", {GameState::StartScene, GameState::MainMenuScene}, 0, {0.0f, 500.0f}, 0.9},
        LeaveCase{
            "TapOnALaneButton", "", {GameState::StartScene, GameState::MainMenuScene}, 0, {-285.0f, -565.0f}, 2.0},
        LeaveCase{
            "TapBetweenTheLaneButtons", "", {GameState::StartScene, GameState::MainMenuScene}, 0, {0.0f, -530.0f}, 2.0},
        LeaveCase{"TapOnThePanel", "Panel", {GameState::StartScene, GameState::MainMenuScene}, 0}),
    [](const ::testing::TestParamInfo<LeaveCase>& p) { return p.param.name; });

// ---- the rate-us prompt ----

struct RateCase {
    std::string name;
    // Stored under the preference key: 0 for not rated, 1 for rated. The manager's field of the
    // same name is something else, a count of runs.
    int32_t feedBack;
    std::vector<int> promptedRuns;
};

class RunRateUs : public ::testing::TestWithParam<RateCase> {};

// Comes at every third game over until the player has rated.
TEST_P(RunRateUs, EveryThirdGameOverUntilRated) {
    const RateCase& c = GetParam();
    RunSession s;
    ASSERT_TRUE(s.StartRun({{pref::kFeedBack, c.feedBack}}));
    std::vector<int> prompted;
    // Seven runs take in two prompts, at 3 and 6, and one game over beyond them.
    for (int run = 1; run <= 7; ++run) {
        ASSERT_NE(s.Ship(), nullptr) << "run " << run;
        s.Ship()->Dead();
        s.Seconds(1.6);
        if (s.Stack().back() == GameState::RateUs) {
            prompted.push_back(run);
            // The prompt is a popup over the game-over panel: back from it, the panel is still there.
            MenuManager::Instance()->PopMenu();
            s.Frames(1);
            ASSERT_TRUE(s.Shown("GameOverPopUp")) << "run " << run;
        }
        // Starts the next run, so the following lap finds a new ship to wreck.
        s.Run()->OnGameOverPlayButtonPress();
        s.Frames(1);
    }
    EXPECT_EQ(prompted, c.promptedRuns);
    // The first run counts as 1 and each of the seven Play presses adds one, the last of them
    // starting an eighth run that is not played.
    EXPECT_EQ(RunSession::Manager().FeedBack, 8);
}

INSTANTIATE_TEST_SUITE_P(, RunRateUs,
                         ::testing::Values(RateCase{"NotRated", 0, {3, 6}}, RateCase{"Rated", 1, {}}),
                         [](const ::testing::TestParamInfo<RateCase>& p) { return p.param.name; });

} // namespace
} // namespace snow::test
