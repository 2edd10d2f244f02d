#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/preference_keys.h"
#include "platform/scene/scene_object.h"
#include "platform/time/tween.h"
#include "platform/ui/ui.h"
#include "run/cc_cloud_paralax.h"
#include "run/main_menu_scene.h"
#include "run/ship_collision.h"
#include "run_session.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

/// What one wave sent, seen right after the frame in which it left.
struct Wave {
    double time = 0.0; ///< scaled seconds since the run screen's first frame
    int32_t kind = -1;
    int hurdleLane = -1;  ///< lane of the kind from the first set (0 = lane one)
    int secondLane = -1;  ///< lane of the kind from the second set, -1 when not sent
    int presentLane = -1; ///< lane of the fuel pickup, -1 when not sent
    int othersSent = 0;   ///< objects of other kinds sent along (there should be none)
    float cloudSpeed = 0.0f;
};

int LaneOf(Vec3 from) {
    return static_cast<int>(std::lround(from.x / 200.0f)) + 1;
}

/// A tween that was reset and started in the frame just run.
bool JustSent(const SceneObject* o) {
    const PositionTween* t = o ? o->GetComponent<PositionTween>() : nullptr;
    return t && t->IsPlaying() && t->Progress() < 0.02f;
}

std::vector<Wave> RecordWaves(RunSession& s, double seconds) {
    std::vector<Wave> waves;
    int32_t seen = 0;
    while (s.RunTime() < seconds) {
        s.Frames(1);
        MainMenuScene* run = s.Run();
        if (run->TotalHurdle() == seen) {
            continue;
        }
        seen = run->TotalHurdle();
        Wave w;
        w.time = s.RunTime();
        w.kind = run->RandHurdle();
        w.cloudSpeed = s.InRun("Clouds")->GetComponent<CC_CloudParalax>()->speed;
        for (size_t k = 0; k < run->hurdles.size(); ++k) {
            for (int set = 0; set < 2; ++set) {
                SceneObject* o = (set == 0 ? run->hurdles : run->hurdlesOne)[k].Get();
                if (!JustSent(o)) {
                    continue;
                }
                const int lane = LaneOf(o->GetComponent<PositionTween>()->from);
                if (static_cast<int32_t>(k) != w.kind) {
                    ++w.othersSent;
                } else if (set == 0) {
                    w.hurdleLane = lane;
                } else {
                    w.secondLane = lane;
                }
            }
        }
        if (JustSent(run->present.Get())) {
            w.presentLane = LaneOf(run->present->GetComponent<PositionTween>()->from);
        }
        waves.push_back(w);
    }
    return waves;
}

class HurdleWaves : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.StartRun());
        s.MakeUntouchable();
    }
    RunSession s{3};
};

// Follow the kind sequence and restart it after nineteen.
TEST_F(HurdleWaves, KindsRepeatAfterNineteen) {
    const std::vector<Wave> waves = RecordWaves(s, 4.0 + 2.5 * 20 + 0.1);
    ASSERT_EQ(waves.size(), 21u);
    const std::array<int32_t, 21> expected{0, 1, 2, 3, 4, 5, 6, 2, 3, 0, 5, 3, 6, 4, 6, 1, 3, 4, 5, 0, 1};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(waves[i].kind, expected[i]) << "wave " << i + 1;
    }
}

// Send every two and a half seconds then switch for good after the thirty seventh.
TEST_F(HurdleWaves, PaceThenSwitchAfterThe37th) {
    const std::vector<Wave> waves = RecordWaves(s, 96.5 + 3.5 * 4 + 0.1);
    ASSERT_EQ(waves.size(), 37u + 5u);
    const float sceneSpeed = waves[0].cloudSpeed;
    EXPECT_NE(sceneSpeed, 7.0f);
    for (size_t i = 0; i < waves.size(); ++i) {
        // The first wave leaves 4 s after the screen starts; wave two follows the 37th after 2.5 s, not 3.5 s.
        const double expected = i < 37 ? 4.0 + 2.5 * static_cast<double>(i) : 96.5 + 3.5 * static_cast<double>(i - 37);
        EXPECT_NEAR(waves[i].time, expected, 1.5 * RunSession::kDt) << "wave " << i + 1;
        EXPECT_FLOAT_EQ(waves[i].cloudSpeed, i < 37 ? sceneSpeed : 7.0f) << "wave " << i + 1;
    }
    // The kind sequence runs on across the switch: the 20th wave took entry 0 again, so the 38th takes entry 18.
    EXPECT_EQ(waves[37].kind, 5);
    EXPECT_EQ(waves[38].kind, 0);
}

// Wave one sends the hurdle and the pickup in two lanes in pattern order.
TEST_F(HurdleWaves, WaveOneFollowsThePattern) {
    const std::vector<Wave> waves = RecordWaves(s, 94.1);
    ASSERT_EQ(waves.size(), 37u);
    std::array<int, 3> patterns{};
    for (const Wave& w : waves) {
        ASSERT_GE(w.hurdleLane, 0);
        EXPECT_EQ(w.secondLane, -1);
        EXPECT_EQ(w.othersSent, 0);
        // Pattern p: the hurdle in lane p, the pickup in the next lane round, the third lane free.
        EXPECT_EQ(w.presentLane, (w.hurdleLane + 1) % 3);
        ++patterns[static_cast<size_t>(w.hurdleLane)];
    }
    for (int p : patterns) {
        EXPECT_GT(p, 0) << "every pattern turns up in 37 waves";
    }
}

// Wave two sends two of a kind and the pickup only through the third lane.
TEST_F(HurdleWaves, WaveTwoSendsPairs) {
    std::vector<Wave> waves = RecordWaves(s, 96.5 + 3.5 * 40 + 0.1);
    waves.erase(waves.begin(), waves.begin() + 37);
    ASSERT_EQ(waves.size(), 41u);
    std::array<int, 3> patterns{};
    for (const Wave& w : waves) {
        ASSERT_GE(w.hurdleLane, 0);
        EXPECT_EQ(w.secondLane, (w.hurdleLane + 1) % 3);
        EXPECT_EQ(w.othersSent, 0);
        EXPECT_EQ(w.presentLane, w.hurdleLane == 0 ? 2 : -1);
        ++patterns[static_cast<size_t>(w.hurdleLane)];
    }
    for (int p : patterns) {
        EXPECT_GT(p, 0);
    }
}

TEST_F(HurdleWaves, SendThePickupBackAtItsStartSize) {
    RecordWaves(s, 4.1);
    SceneObject* fuel = s.Run()->present.Get();
    fuel->SetLocalScale({0.0f, 0.0f, 1.0f}); // as if collected
    RecordWaves(s, 6.6);
    EXPECT_EQ(fuel->LocalScale(), (Vec3{1.0f, 1.0f, 1.0f}));
}

// End with the run and leave the background speed of the scene.
TEST_F(HurdleWaves, EndWithTheRun) {
    RecordWaves(s, 20.0);
    const int32_t sent = s.Run()->TotalHurdle();
    const float sceneSpeed = s.InRun("Clouds")->GetComponent<CC_CloudParalax>()->speed;
    s.Ship()->Dead();
    RecordWaves(s, 40.0);
    EXPECT_EQ(s.Run()->TotalHurdle(), sent);
    EXPECT_EQ(s.GetEngine().GetScheduler().PendingCount(s.Run()), 0u);
    EXPECT_NE(sceneSpeed, 7.0f);
}

// ---- pause ----

TEST_F(HurdleWaves, PauseFreezesWavesMeterBackgroundAndTweens) {
    RecordWaves(s, 10.3);
    s.Meter()->maxValue = 100.0f;
    s.Meter()->SetValue(80.0f);
    s.Frames(1);
    s.Run()->OnPasueMenu();
    s.Frames(1);
    const int32_t sent = s.Run()->TotalHurdle();
    const float meter = s.Meter()->Value();
    const Vec3 cloud = s.InRun("Clouds/CloudOne")->LocalPosition();
    const Vec3 fuel = s.Run()->present->LocalPosition();
    const int32_t distance = s.Ship()->distanceCount;
    EXPECT_TRUE(s.Shown("PauseMenu"));
    s.Seconds(12.0);
    EXPECT_EQ(s.Run()->TotalHurdle(), sent);
    EXPECT_FLOAT_EQ(s.Meter()->Value(), meter);
    EXPECT_EQ(s.InRun("Clouds/CloudOne")->LocalPosition(), cloud);
    EXPECT_EQ(s.Run()->present->LocalPosition(), fuel);
    EXPECT_EQ(s.Ship()->distanceCount, distance);

    s.Run()->OnResumeButtonPress();
    EXPECT_FALSE(s.Shown("PauseMenu"));
    s.Seconds(0.5);
    EXPECT_LT(s.Meter()->Value(), meter);
    EXPECT_NE(s.InRun("Clouds/CloudOne")->LocalPosition(), cloud);
    s.Seconds(2.0);
    EXPECT_EQ(s.Run()->TotalHurdle(), sent + 1) << "the held wave goes on after the pause";
}

TEST(RunPause, RestartWhilePausedStartsAFreshRunOnRunningTime) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.StopWaves();
    s.Run()->OnLeftPress();
    s.Seconds(0.5);
    s.Run()->OnPasueMenu();
    s.Frames(1);
    Prefs::SetInt(pref::kBoatNum, 3);
    const size_t mark = s.Mark();
    s.Run()->OnRestartButtonPress();
    EXPECT_EQ(s.OneShots(mark, "settingclick"), 1);
    s.Frames(1);
    EXPECT_FLOAT_EQ(Time::Scale(), 1.0f);
    ASSERT_NE(s.Run(), nullptr);
    EXPECT_EQ(s.Run()->playerSelected, 3);
    EXPECT_EQ(s.Run()->Num, 0);
    EXPECT_EQ(RunSession::Manager().carRow, 0);
    EXPECT_FALSE(s.Shown("PauseMenu"));
    EXPECT_TRUE(s.Shown("Lanes/Vehicles/Boat4"));
    EXPECT_FALSE(s.Shown("Lanes/Vehicles/Boat1"));
}

TEST(RunPause, AnyNumberOfRestartsLeavesTheStackAsItWas) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    const std::vector<GameState> stack = s.Stack();
    for (int restart = 0; restart < 3; ++restart) {
        s.Run()->OnPasueMenu();
        s.Frames(1);
        s.Run()->OnRestartButtonPress();
        s.Frames(1);
        EXPECT_EQ(s.Stack(), stack) << "restart " << restart;
    }
    ASSERT_NE(s.Run(), nullptr);
    std::vector<MainMenuScene*> runs;
    s.GetEngine().GetScene().FindAll(runs);
    EXPECT_EQ(runs.size(), 1u) << "one run screen, not one per restart";
}

void TapKey(RunSession& s, Key key) {
    s.GetEngine().GetInput().PressKey(key);
    s.Frames(1);
    s.GetEngine().GetInput().ReleaseKey(key);
    s.Frames(1);
}

struct PauseKeyCase : NamedCase {
    std::vector<Key> keys; ///< tapped one after the other during a run
    bool paused;
};

class RunPauseKeys : public ::testing::TestWithParam<PauseKeyCase> {};

// Pause and resume without leaving the run.
TEST_P(RunPauseKeys, StayInTheRun) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.StopWaves();
    const std::vector<GameState> stack = s.Stack();
    MainMenuScene* run = s.Run();
    for (Key k : GetParam().keys) {
        TapKey(s, k);
    }
    EXPECT_EQ(s.Stack(), stack) << "the run is still on top";
    EXPECT_EQ(s.Run(), run) << "and it is the same run";
    EXPECT_EQ(s.Shown("PauseMenu"), GetParam().paused);
    EXPECT_FLOAT_EQ(Time::Scale(), GetParam().paused ? 0.0f : 1.0f);
}

INSTANTIATE_TEST_SUITE_P(, RunPauseKeys,
                         ::testing::Values(PauseKeyCase{"EscapePauses", {Key::Escape}, true},
                                           PauseKeyCase{"EscapeTwiceResumes", {Key::Escape, Key::Escape}, false},
                                           PauseKeyCase{"PPauses", {Key::P}, true},
                                           PauseKeyCase{"PTwiceResumes", {Key::P, Key::P}, false},
                                           PauseKeyCase{"EscapeThenPResumes", {Key::Escape, Key::P}, false},
                                           PauseKeyCase{"PThenEscapeResumes", {Key::P, Key::Escape}, false},
                                           PauseKeyCase{"LosingFocusPauses", {Key::Pause}, true},
                                           PauseKeyCase{"LosingFocusAgainNeverResumes", {Key::P, Key::Pause}, true}),
                         CaseName{});

// Nothing is left to pause once the vehicle is wrecked; on the game-over panel Escape is its Menu button.
TEST(RunPause, EscapeAfterTheWreckPausesNothingAndThePanelTakesItAsMenu) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.Ship()->Dead();
    s.Frames(1);
    const std::vector<GameState> stack = s.Stack();
    TapKey(s, Key::Escape);
    EXPECT_FALSE(s.Shown("PauseMenu")) << "no pause while the vehicle explodes";
    EXPECT_EQ(s.Stack(), stack);
    s.Seconds(1.6);
    ASSERT_TRUE(s.Shown("GameOverPopUp"));
    EXPECT_FALSE(s.Shown("PauseMenu"));
    TapKey(s, Key::Escape);
    EXPECT_EQ(s.Stack(), std::vector<GameState>{GameState::StartScene});
}

TEST(RunPause, ExitWhilePausedGoesToTheTitleWithTheBanner) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.Run()->OnPasueMenu();
    s.Frames(1);
    const size_t mark = s.Mark();
    s.Run()->OnExitButtonPress();
    EXPECT_EQ(s.Stack(), (std::vector<GameState>{GameState::StartScene}));
    // The run leaves the clock stopped; the title screen starts it again.
    EXPECT_FLOAT_EQ(Time::Scale(), 0.0f);
    EXPECT_EQ(s.OneShots(mark, "settingclick"), 1);
    EXPECT_EQ(s.CountSince(mark, "BANNER SHOWN"), 1);
}

// ---- level dressing ----

class LevelDressing : public ::testing::TestWithParam<int32_t> {};

TEST_P(LevelDressing, IsTheSameWhateverTheVehicle) {
    RunSession s;
    ASSERT_TRUE(s.StartRun({{pref::kBoatNum, GetParam()}}));
    AssetTable& assets = s.GetEngine().GetAssets();
    auto sprite = [&](std::string_view path) {
        return std::string(assets.SpriteName(s.InRun(path)->GetComponent<Image>()->sprite));
    };
    EXPECT_EQ(sprite("Background/bg_back"), "bg_back_2");
    EXPECT_EQ(sprite("Background/bg2"), "bg2_2");
    EXPECT_EQ(sprite("Background/bg1"), "bg1_2");
    for (std::string group : {"PropsTop_Bg2", "PropsTop_Bg1", "PropsBottom_Bg2", "PropsBottom_Bg1"}) {
        group = "Background/" + group;
        EXPECT_EQ(sprite(group + "/tire"), "tire");
        EXPECT_EQ(sprite(group + "/rockBig"), "rock_big");
        EXPECT_EQ(sprite(group + "/treeTwo"), "tree_two");
        EXPECT_EQ(sprite(group + "/Plant"), "plant");
    }
    EXPECT_TRUE(s.Shown("Lanes/Vehicles/Boat" + std::to_string(GetParam() + 1)));
    // The scene already names the level's pictures; the dressing puts them back over whatever else is there.
    for (const char* layer : {"bg_back", "bg2", "bg1"}) {
        s.InRun(std::string("Background/") + layer)->GetComponent<Image>()->sprite =
            assets.FindSprite(std::string(layer) + "_0");
    }
    s.Run()->LevelCreation();
    EXPECT_EQ(sprite("Background/bg_back"), "bg_back_2");
    EXPECT_EQ(sprite("Background/bg2"), "bg2_2");
    EXPECT_EQ(sprite("Background/bg1"), "bg1_2");
}

INSTANTIATE_TEST_SUITE_P(, LevelDressing, ::testing::Values(0, 1, 2, 3, 4, 5));

TEST(RunPause, LaneKeysDoNothingUnderThePausePanel) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.StopWaves();
    s.Run()->OnPasueMenu();
    s.Frames(1);
    const size_t mark = s.Mark();
    for (Key k : {Key::Left, Key::A}) {
        s.GetEngine().GetInput().PressKey(k);
        s.Frames(1);
        s.GetEngine().GetInput().ReleaseKey(k);
        s.Frames(1);
    }
    // A key is a tap on its button, and the panel covers the lane buttons.
    EXPECT_EQ(s.OneShots(mark, "leftButtonClick"), 0);
    EXPECT_EQ(s.Run()->Num, 0);
    s.Run()->OnResumeButtonPress();
    s.GetEngine().GetInput().PressKey(Key::Left);
    s.Frames(1);
    s.GetEngine().GetInput().ReleaseKey(Key::Left);
    EXPECT_EQ(s.OneShots(mark, "leftButtonClick"), 1);
    EXPECT_EQ(s.Run()->Num, 1);
}

} // namespace
} // namespace snow::test
