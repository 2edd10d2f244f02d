/*
 * Drives whole runs through contacts with obstacles and fuel and checks what they do to armour,
 * lives, sound, vibration, lane, tilt and blink. A test starts a run with chosen preferences,
 * usually stops the waves, then makes contacts by obstacle name with HitWith. Results are read
 * from the ship, the manager, the scene objects and the log; Mark remembers a place in the log so
 * that only later entries are counted. Many checks depend on time, since a knock starts a slide, a
 * tilt and a blink that run on for several frames.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/preference_keys.h"
#include "platform/physics/box_trigger.h"
#include "platform/scene/scene_object.h"
#include "platform/time/tween.h"
#include "platform/ui/ui.h"
#include "run/cc_cloud_paralax.h"
#include "run/main_menu_scene.h"
#include "run/ship_collision.h"
#include "run_session.h"

namespace snow::test {
namespace {

bool TriggerOn(SceneObject* vehicle) {
    return vehicle->GetComponent<BoxTrigger>()->IsEnabled();
}

float TiltDuration(SceneObject* vehicle) {
    return vehicle->GetComponent<RotationTween>()->duration;
}

// The objects are numbered from 1 but the row from 0, so row[0] tells whether prefix + "1" is
// shown.
std::vector<bool> ShownRow(RunSession& s, const std::string& prefix, int count) {
    std::vector<bool> row;
    for (int i = 1; i <= count; ++i) {
        row.push_back(s.Shown(prefix + std::to_string(i)));
    }
    return row;
}

// ---- armour, then lives ----

struct DamageStep {
    // The state expected after a hit; the first entry in the list is the state before any hit.
    int32_t armour;
    int32_t lives;
    std::vector<bool> bars;
    std::vector<bool> hearts;
    bool shieldFading;
    float tiltDuration;
};

TEST(RunDamage, TakesArmourFirstThenLives) {
    RunSession s;
    ASSERT_TRUE(s.StartRun({{pref::kArmour, 2}, {pref::kLifeHit, 3}}));
    s.StopWaves();
    SceneObject* vehicle = s.Vehicle();
    // Read before the first hit, because hits overwrite the duration: the one that takes the last
    // armour leaves 0.15 and one that takes a life leaves 0.5.
    const float sceneTilt = TiltDuration(vehicle);
    Image* shield = s.InRun("HUD/Shield")->GetComponent<Image>();
    EXPECT_TRUE(s.Shown("HUD/Shield"));
    EXPECT_EQ(s.CountSince(0, "Armor Amount === 2"), 1);
    // Buoys do not knock the vehicle aside, so each hit lands at once.
    const std::vector<DamageStep> steps{
        {2, 3, {true, true, false, false}, {true, true, true}, false, sceneTilt},
        {1, 3, {true, false, false, false}, {true, true, true}, false, sceneTilt},
        {0, 3, {false, false, false, false}, {true, true, true}, true, 0.15f},
        {0, 2, {false, false, false, false}, {true, true, false}, true, 0.5f},
        {0, 1, {false, false, false, false}, {true, false, false}, true, 0.5f},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        // Step 0 checks the untouched start. With armour 2 and lives 3, hits 1 and 2 empty the
        // armour, and hits 3 and 4 bring the lives to 1.
        if (i > 0) {
            s.HitWith("Chika_buoy");
        }
        const DamageStep& d = steps[i];
        SCOPED_TRACE("after hit " + std::to_string(i));
        EXPECT_EQ(s.Ship()->armour, d.armour);
        EXPECT_EQ(RunSession::Manager().lifeHit, d.lives);
        EXPECT_EQ(ShownRow(s, "HUD/Armour/Bar", 4), d.bars);
        EXPECT_EQ(ShownRow(s, "HUD/Hearts/Heart", 3), d.hearts);
        EXPECT_TRUE(s.Shown("HUD/Shield")) << "the shield fades out, it is not hidden";
        // Either sign counts as fading: a fade that has just begun may still show full alpha, and
        // a finished one no longer reports that it is running.
        EXPECT_EQ(shield->IsFading() || shield->FadeAlpha() < 1.0f, d.shieldFading);
        EXPECT_FLOAT_EQ(TiltDuration(vehicle), d.tiltDuration);
    }
    s.Seconds(0.5);
    EXPECT_FLOAT_EQ(shield->FadeAlpha(), 0.0f);
}

// Without armour the shield is hidden and every hit costs a life.
TEST(RunDamage, WithoutArmourHitsCostLives) {
    RunSession s;
    ASSERT_TRUE(s.StartRun({{pref::kArmour, 0}, {pref::kLifeHit, 3}}));
    s.StopWaves();
    EXPECT_FALSE(s.Shown("HUD/Shield"));
    EXPECT_EQ(ShownRow(s, "HUD/Armour/Bar", 4), (std::vector<bool>{false, false, false, false}));
    s.HitWith("Cruban_buoy");
    EXPECT_EQ(RunSession::Manager().lifeHit, 2);
    // Hearts go out from the highest number down, so two lives leave Heart1 and Heart2.
    EXPECT_EQ(ShownRow(s, "HUD/Hearts/Heart", 3), (std::vector<bool>{true, true, false}));
}

// ---- what each kind of contact does ----

struct ContactCase {
    // Name of the object to hit; it also serves as the test's name, so it may hold only letters,
    // digits and underscores and has to be unique.
    std::string obstacle;
    std::string clip; ///< empty: no obstacle sound
    // Whether the contact pushes the vehicle into another lane and starts the blink.
    bool knocks;
};

class RunContact : public ::testing::TestWithParam<ContactCase> {};

// Costs a life vibrates and plays the obstacle sound.
TEST_P(RunContact, CostsLifeVibratesSounds) {
    const ContactCase& c = GetParam();
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.StopWaves();
    SceneObject* vehicle = s.Vehicle();
    const size_t mark = s.Mark();
    s.HitWith(c.obstacle);
    EXPECT_EQ(RunSession::Manager().lifeHit, 2);
    EXPECT_EQ(s.Vibrations(), 1);
    if (!c.clip.empty()) {
        EXPECT_EQ(s.OneShots(mark, c.clip), 1);
    }
    // Counts one-shots of any name, so a stray extra sound fails even when the expected clip did
    // play.
    EXPECT_EQ(s.CountSince(mark, "\"op\":\"oneshot\""), c.knocks ? 2 : 1) << "the sound, and a click for a knock";
    EXPECT_EQ(TriggerOn(vehicle), !c.knocks);
    EXPECT_EQ(s.LiveEffects(), c.knocks ? 1 : 0);
    // The two sides have to differ: after a knock the row is no longer 0, and without one it still
    // is.
    EXPECT_NE(RunSession::Manager().carRow == 0, c.knocks) << "a knock from the centre goes to one side";
    EXPECT_EQ(vehicle->GetComponent<Image>()->IsFading(), c.knocks) << "only a knock blinks";
}

// A name with the suffix "_1" has to act like the plain one. Only the two kinds of buoy leave the
// vehicle in its lane.
INSTANTIATE_TEST_SUITE_P(
    , RunContact,
    ::testing::Values(ContactCase{"icerock", "iceRock", true}, ContactCase{"icerock_1", "iceRock", true},
                      ContactCase{"jamesbond_island", "iceRock", true},
                      ContactCase{"jamesbond_island_1", "iceRock", true}, ContactCase{"mine", "mine", true},
                      ContactCase{"mine_1", "mine", true}, ContactCase{"Island", "jamesBondIsland", true},
                      ContactCase{"Island_1", "jamesBondIsland", true}, ContactCase{"sharkFin", "sharkfin", true},
                      ContactCase{"sharkFin_1", "sharkfin", true}, ContactCase{"Chika_buoy", "cheekabouy", false},
                      ContactCase{"Chika_buoy_1", "cheekabouy", false},
                      ContactCase{"Cruban_buoy", "crubanrockbouy", false},
                      ContactCase{"Cruban_buoy_1", "crubanrockbouy", false}),
    [](const ::testing::TestParamInfo<ContactCase>& p) { return p.param.obstacle; });

TEST(RunContactSound, AnObstacleWithAnotherNameIsSilent) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.StopWaves();
    // Only the name changes, the object is still the buoy: the life is lost as before, but no clip
    // matches the new name.
    s.InRun("Lanes/Hurdles/Chika_buoy")->SetName("driftwood");
    const size_t mark = s.Mark();
    s.HitWith("driftwood");
    EXPECT_EQ(RunSession::Manager().lifeHit, 2);
    EXPECT_EQ(s.CountSince(mark, "\"op\":\"oneshot\""), 0);
}

class RunVibration : public ::testing::TestWithParam<int32_t> {};

TEST_P(RunVibration, FollowsTheSetting) {
    RunSession s;
    ASSERT_TRUE(s.StartRun({{pref::kVibration, GetParam()}}));
    s.StopWaves();
    s.HitWith("mine");
    // The stored value works the other way round from what one might expect: 0 means vibration is
    // on, 1 means it is off.
    EXPECT_EQ(s.Vibrations(), GetParam() == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(, RunVibration, ::testing::Values(0, 1));

TEST(RunFuel, RefillsTheMeterAndCostsNothing) {
    RunSession s;
    ASSERT_TRUE(s.StartRun({{pref::kArmour, 1}}));
    s.StopWaves();
    // Lowered first so that the refill shows; a meter that was already full would pass without
    // one.
    s.Meter()->SetValue(3.0f);
    const size_t mark = s.Mark();
    s.HitWith("Fuel");
    EXPECT_FLOAT_EQ(s.Meter()->Value(), s.Meter()->maxValue);
    EXPECT_EQ(s.OneShots(mark, "fuelSound3"), 1);
    EXPECT_EQ(s.CountSince(mark, "\"op\":\"oneshot\""), 1);
    EXPECT_EQ(s.Vibrations(), 0);
    EXPECT_EQ(s.Ship()->armour, 1);
    EXPECT_EQ(RunSession::Manager().lifeHit, 3);
    const ScaleTween* shrink = s.InRun("Lanes/Fuel")->GetComponent<ScaleTween>();
    EXPECT_TRUE(shrink->IsForward());
    EXPECT_GT(shrink->Progress(), 0.0f) << "the can shrinks away";
}

// ---- knock-aside ----

TEST(RunKnockAside, FromOuterLaneToCentre) {
    for (Key side : {Key::Left, Key::Right}) {
        RunSession s;
        ASSERT_TRUE(s.StartRun());
        s.StopWaves();
        // The key is held for one frame and then released, which makes a single lane change; 0.4 s
        // is enough for the vehicle to arrive at 200 units from the centre.
        s.GetEngine().GetInput().PressKey(side);
        s.Frames(1);
        s.GetEngine().GetInput().ReleaseKey(side);
        s.Seconds(0.4);
        const float outer = s.Vehicle()->LocalPosition().x;
        ASSERT_FLOAT_EQ(std::fabs(outer), 200.0f);
        s.HitWith("icerock");
        SceneObject* vehicle = s.Vehicle();
        EXPECT_EQ(RunSession::Manager().carRow, 0);
        EXPECT_FALSE(RunSession::Manager().isCarHit) << "the blink clears it in the frame of the hit";
        const RotationTween* tilt = vehicle->GetComponent<RotationTween>();
        EXPECT_EQ(tilt->from, (Vec3{0.0f, 0.0f, 0.0f}));
        // A positive angle goes with a move to the right. From the left lane the way back to the
        // centre is to the right, hence 10; from the right lane it is -10.
        EXPECT_EQ(tilt->to, (Vec3{0.0f, 0.0f, side == Key::Left ? 10.0f : -10.0f}));
        s.Seconds(0.5);
        EXPECT_GT(std::fabs(vehicle->LocalPosition().x), 5.0f) << "still on the way after half a second";
        // Together with the half second above this makes 0.85 s, by which time the slide has to be
        // over and both lane buttons usable again.
        s.Seconds(0.35);
        EXPECT_FLOAT_EQ(vehicle->LocalPosition().x, 0.0f);
        EXPECT_TRUE(s.InRun("HUD/LaneLeft")->GetComponent<Button>()->IsEnabled());
        EXPECT_TRUE(s.InRun("HUD/LaneRight")->GetComponent<Button>()->IsEnabled());
    }
}

// The side is picked at random, so twelve seeds are played and each side has to turn up at least
// once. In every run the tilt, the row and the final position have to agree.
TEST(RunKnockAside, FromTheCentreGoesEitherWayAndTiltsThatWay) {
    int right = 0;
    int left = 0;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        RunSession s(seed);
        ASSERT_TRUE(s.StartRun());
        s.StopWaves();
        s.HitWith("sharkFin");
        const float tilt = s.Vehicle()->GetComponent<RotationTween>()->to.z;
        s.Seconds(0.9);
        const float x = s.Vehicle()->LocalPosition().x;
        if (tilt > 0.0f) {
            ++right;
            // Row and position have opposite signs: row -1 lies at x = 200 and row 1 at x = -200.
            EXPECT_EQ(RunSession::Manager().carRow, -1);
            EXPECT_FLOAT_EQ(x, 200.0f);
        } else {
            ++left;
            EXPECT_EQ(RunSession::Manager().carRow, 1);
            EXPECT_FLOAT_EQ(x, -200.0f);
        }
    }
    EXPECT_GT(right, 0);
    EXPECT_GT(left, 0);
}

TEST(RunKnockAside, APressDuringTheBlinkTakesTheShortTime) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.StopWaves();
    s.HitWith("mine");
    // After 0.9 s the slide is over, but the blink, which lasts 1.25 s, is still going.
    s.Seconds(0.9);
    const int32_t row = RunSession::Manager().carRow;
    ASSERT_NE(row, 0);
    // Row 1 is the left lane, so the press that leads back to the centre is the right one, and the
    // other way round.
    if (row == 1) {
        s.Run()->OnRightPress();
    } else {
        s.Run()->OnLeftPress();
    }
    // One frame is added to the 0.2 s so that the move has surely ended. A move at the pace of the
    // knock would still be under way, as that one is not done after half a second.
    s.Seconds(0.2 + RunSession::kDt);
    EXPECT_FLOAT_EQ(s.Vehicle()->LocalPosition().x, 0.0f);
}

// ---- the blink ----

TEST(RunBlink, FadesSixTimesThenShapeOn) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.StopWaves();
    SceneObject* vehicle = s.Vehicle();
    Image* picture = vehicle->GetComponent<Image>();
    s.HitWith("icerock");
    // The hit came two frames ago (HitWith runs one more frame). Each step starts a fade at once; by 0.2 s into
    // the step the picture has clearly moved towards that step's alpha.
    const double hitAt = s.RunTime() - 2.0 * RunSession::kDt;
    // Steps start 0.25 s apart. Step 2, for example, is sampled shortly after 0.5 s and again at
    // 0.7 s, before step 3 takes over at 0.75 s. Even steps have to lower the alpha, odd ones
    // raise it.
    for (int step = 0; step < 5; ++step) {
        s.RunUntil(hitAt + 0.25 * step + 1.5 * RunSession::kDt);
        const float start = picture->FadeAlpha();
        s.RunUntil(hitAt + 0.25 * step + 0.2);
        const float late = picture->FadeAlpha();
        if (step % 2 == 0) {
            EXPECT_LT(late, start) << "step " << step << " fades out";
        } else {
            EXPECT_GT(late, start) << "step " << step << " fades in";
        }
        EXPECT_GT(late, 0.0f) << "step " << step << " is taken over before it completes";
        EXPECT_LT(late, 1.0f) << "step " << step << " is taken over before it completes";
        EXPECT_FALSE(TriggerOn(vehicle)) << "step " << step;
        EXPECT_FALSE(vehicle->LocalEuler() == (Vec3{0.0f, 0.0f, 0.0f})) << "the tilt is held";
    }
    // Five steps of 0.25 s make 1.25 s. Looking two frames before and two frames after pins down
    // when the trigger comes back, with some room for frame rounding.
    s.RunUntil(hitAt + 1.25 - 2.0 * RunSession::kDt);
    EXPECT_FALSE(TriggerOn(vehicle));
    s.RunUntil(hitAt + 1.25 + 2.0 * RunSession::kDt);
    EXPECT_TRUE(TriggerOn(vehicle));
    EXPECT_EQ(vehicle->LocalEuler(), (Vec3{0.0f, 0.0f, 0.0f}));
    // The sixth fade starts at 1.25 s and nothing takes it over, so it can run to full alpha.
    s.Seconds(0.4);
    EXPECT_FLOAT_EQ(picture->FadeAlpha(), 1.0f) << "only the last fade completes";
    EXPECT_FALSE(picture->IsFading());
    EXPECT_EQ(s.Ship()->RunningSequences(), 0u);
}

TEST(RunBlink, IsInvulnerableToEverythingIncludingFuel) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.StopWaves();
    s.HitWith("icerock");
    // Set after the knock, so a fuel contact that got through would show as a refill away from 10.
    s.Meter()->SetValue(10.0f);
    s.HitWith("mine");
    s.HitWith("Fuel");
    EXPECT_EQ(RunSession::Manager().lifeHit, 2);
    EXPECT_FLOAT_EQ(s.Meter()->Value(), 10.0f);
}

// ---- the end of the lives ----

TEST(RunLastLife, AKnockWrecksAtOnce) {
    RunSession s;
    ASSERT_TRUE(s.StartRun({{pref::kLifeHit, 1}}));
    // The waves are left running here, so the check for pending calls further down shows that the
    // wreck itself ends them.
    SceneObject* vehicle = s.Vehicle();
    const size_t mark = s.Mark();
    s.HitWith("icerock");
    EXPECT_EQ(RunSession::Manager().lifeHit, 0);
    EXPECT_EQ(RunSession::Manager().carRow, 0);
    EXPECT_EQ(s.Run()->Num, 0);
    EXPECT_TRUE(TriggerOn(vehicle)) << "no knock-aside switched it off";
    EXPECT_EQ(s.OneShots(mark, "explosion"), 1);
    // The click of a lane change may go either way, so both names are added up and the sum has to
    // be zero.
    EXPECT_EQ(s.OneShots(mark, "leftButtonClick") + s.OneShots(mark, "rightButtonClick"), 0);
    EXPECT_EQ(s.GetEngine().GetAssets().SpriteName(vehicle->GetComponent<Image>()->sprite), "boat_wreck");
    EXPECT_TRUE(s.Shown("Lanes/Vehicles/Boat1/particles"));
    EXPECT_FALSE(s.Shown("Lanes/Vehicles/Boat1/FlameOne"));
    EXPECT_FALSE(s.Shown("Lanes/Vehicles/Boat1/FlameTwo"));
    EXPECT_FLOAT_EQ(s.InRun("Clouds")->GetComponent<CC_CloudParalax>()->speed, 0.0f);
    EXPECT_EQ(s.GetEngine().GetScheduler().PendingCount(s.Run()), 0u) << "no wave and no sprite restore after death";
    // The game-over call is still waiting at this point, while the distance count has already been
    // stopped.
    EXPECT_TRUE(s.Ship()->IsCallPending("GameOver"));
    EXPECT_FALSE(s.Ship()->IsCallPending("DistanceCounter"));
}

TEST(RunLastLife, AHitAfterTheLastLifeChangesNothing) {
    RunSession s;
    ASSERT_TRUE(s.StartRun({{pref::kLifeHit, 1}}));
    // A buoy takes the last life without a knock, so it is not the blink that keeps out the hits
    // that follow.
    s.HitWith("Chika_buoy");
    ASSERT_EQ(RunSession::Manager().lifeHit, 0);
    // Marked after the fatal hit, so its own sound is not counted, only what the two later hits
    // might add.
    const size_t mark = s.Mark();
    const int vibrations = s.Vibrations();
    s.HitWith("mine");
    s.HitWith("icerock_1");
    EXPECT_EQ(RunSession::Manager().lifeHit, 0);
    EXPECT_EQ(s.Vibrations(), vibrations);
    EXPECT_EQ(s.CountSince(mark, "\"op\":\"oneshot\""), 0);
    EXPECT_EQ(ShownRow(s, "HUD/Hearts/Heart", 3), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(s.LiveEffects(), 1) << "only the wreck's burst";
    // By now the delayed game over has run. Its log line has to appear exactly once, so the later
    // hits did not queue another.
    s.Seconds(1.6);
    EXPECT_EQ(s.CountSince(mark, "How Many Times AD is Callled"), 1);
}

} // namespace
} // namespace snow::test
