/*
 * Runs a small scene, two buttons with four short tweens apiece and a decoration that turns, and
 * checks when a Rotator steps, which angles it turns between and which tweens it starts. Scene
 * builds the JSON for a chosen start count, and RunFor advances the frames and turns the lines a
 * step logs into times the tests can compare. The angle tests call MyRotator directly or read the
 * decoration's own tween right after a step. The log capture has to exist before the frames whose
 * steps are to be counted.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/diagnostics/log.h"
#include "platform/time/tween.h"
#include "support/headless_scene.h"
#include "visual/reflected_field.h"
#include "visual/rotator.h"

namespace snow::test {
namespace {

/// Four quarter-turn tweens per button, told apart by their end angle (k + 1 degrees).
std::string Button(const char* name) {
    std::string tweens;
    for (int k = 0; k < 4; ++k) {
        // The comma goes before all entries but the first, so the pieces join into a valid JSON
        // array.
        tweens += std::string(k ? ", " : "") + R"({"type": "RotationTween", "from": [0, 0, 0], "to": [0, 0, )" +
                  std::to_string(k + 1) + R"(], "duration": 0.2})";
    }
    return R"({"name": ")" + std::string(name) + R"(", "components": [)" + tweens + "]}";
}

// count is the index of the step the Rotator begins with: 0 to 3 pick one of the four button
// tweens, other values serve the out-of-range test.
std::string Scene(int count) {
    return R"({"objects": [)" + Button("L") + ", " + Button("R") +
           R"(, {"name": "Deco", "components": [
               {"type": "RotationTween", "duration": 2.0},
               {"type": "Rotator", "leftButton": "L", "rightButton": "R", "count": )" +
           std::to_string(count) + "}]}]}";
}

// The two lists run in parallel: entry i of both belongs to the same logged step.
struct Steps {
    std::vector<double> times;
    std::vector<std::string> lines;
};

Steps RunFor(HeadlessScene& s, LogCapture& log, double seconds) {
    Steps out;
    const double end = s.ScaledNow() + seconds;
    while (s.ScaledNow() < end) {
        // Taking the size before the frame limits the loop below to what this frame logged, so
        // lines from an earlier run are not counted again.
        const size_t before = log.lines.size();
        s.Step();
        for (size_t i = before; i < log.lines.size(); ++i) {
            // With position 0, rfind can match at the start only, which makes this a prefix test.
            if (log.lines[i].message.rfind("TWEEN-", 0) == 0) {
                out.times.push_back(s.ScaledNow());
                out.lines.push_back(log.lines[i].message);
            }
        }
    }
    return out;
}

TEST(Rotator, EightStepsTwelveSecondsApartThenRandomDelays) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(Scene(0)));
    LogCapture log;
    // The ninth step is due at 108 s and the tenth at most 13 s later, at 121 s, so 122 s is
    // enough for ten.
    const Steps steps = RunFor(s, log, 12.0 * 9 + 14.0);
    ASSERT_GE(steps.times.size(), 10u);
    EXPECT_NEAR(steps.times[0], 12.0, 0.02) << "the first step 12 s after the first frame";
    for (size_t i = 1; i < 9; ++i) {
        EXPECT_NEAR(steps.times[i] - steps.times[i - 1], 12.0, 0.02) << "step " << i + 1;
    }
    const double tenth = steps.times[9] - steps.times[8];
    EXPECT_GE(tenth, 6.0 - 0.02) << "the ninth step draws the delay before the tenth";
    EXPECT_LE(tenth, 13.0 + 0.02);
    EXPECT_EQ(steps.lines[0], "TWEEN-0");
    EXPECT_EQ(steps.lines[3], "TWEEN-3");
    EXPECT_EQ(steps.lines[4], "TWEEN-0") << "steps cycle through the four";
    EXPECT_EQ(s.Get<Rotator>("Deco")->counter, static_cast<int>(steps.times.size()));
}

// A step turns from the current angle and plays the buttons tween of its index.
TEST(Rotator, AStepTurnsAndPlaysItsTween) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(Scene(2)));
    s.Step();
    SceneObject* deco = s.Find("Deco");
    deco->SetLocalEuler({0, 0, 33});
    // Called directly, the step needs no 12 s wait. Index 2 aims at 3 * 90 = 270 degrees whatever
    // the present angle is, so the odd 33 shows up in from alone.
    s.Get<Rotator>("Deco")->MyRotator();
    auto* own = deco->GetComponent<RotationTween>();
    EXPECT_EQ(own->from, (Vec3{0, 0, 33})) << "from wherever the last turn got to";
    EXPECT_EQ(own->to, (Vec3{0, 0, 270}));
    EXPECT_TRUE(own->IsPlaying());
    for (const char* button : {"L", "R"}) {
        std::vector<RotationTween*> tweens;
        s.Find(button)->GetComponents(tweens);
        for (size_t k = 0; k < tweens.size(); ++k) {
            EXPECT_EQ(tweens[k]->IsPlaying(), k == 2) << button << " tween " << k;
        }
    }
    EXPECT_EQ(s.Get<Rotator>("Deco")->count, 3);
    EXPECT_TRUE(s.Get<Rotator>("Deco")->IsCallPending("MyRotator"));
}

TEST(Rotator, ACountOutOfRangeEndsTheSchedule) {
    // -1 lies just below the four tweens, 4 just past them and 9 well past. A schedule still
    // running would log near 12, 24 and 36 s, all within the 40 s.
    for (int count : {-1, 4, 9}) {
        HeadlessScene s;
        ASSERT_TRUE(s.MustLoad(Scene(count)));
        LogCapture log;
        const Steps steps = RunFor(s, log, 40.0);
        EXPECT_TRUE(steps.times.empty()) << count;
        EXPECT_EQ(s.Get<Rotator>("Deco")->counter, 1) << "one step ran and stopped";
        EXPECT_FALSE(s.Get<Rotator>("Deco")->IsCallPending("MyRotator"));
    }
}

TEST(Rotator, EveryTurnIsAQuarterForward) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(Scene(0)));
    LogCapture log;
    auto* own = s.Find("Deco")->GetComponent<RotationTween>();
    for (int step = 1; step <= 9; ++step) {
        while (s.Get<Rotator>("Deco")->counter < step) {
            s.Step();
        }
        // The 2 s turn is long over when the next step comes, so from is an angle at rest. After
        // the fourth step that angle is 360, read back as 0, and the fifth goes from 0 to 90
        // instead of back from 360.
        EXPECT_NEAR(own->to.z - own->from.z, 90.0f, 1e-3f) << "step " << step << ": " << own->from.z << " to " << own->to.z;
        EXPECT_GE(own->from.z, 0.0f) << "step " << step;
        EXPECT_LT(own->from.z, 360.0f) << "step " << step << ": the angle is read within one turn";
    }
}

TEST(Rotator, AStepCaughtMidTurnStillGoesForward) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(Scene(0)));
    s.Step();
    SceneObject* deco = s.Find("Deco");
    auto* own = deco->GetComponent<RotationTween>();
    struct Case {
        float at;
        float from;
        float to;
    };
    // Index 0 aims at 90. The start is brought into one turn first, and an aim that lies behind it
    // gains a full turn: -30 reads as 330, so 90 becomes 450, while 725 reads as 5 and 90 stays.
    for (const Case c : {Case{350.0f, 350.0f, 450.0f}, Case{360.0f, 0.0f, 90.0f}, Case{-30.0f, 330.0f, 450.0f},
                         Case{725.0f, 5.0f, 90.0f}}) {
        // The previous step moved count on, so it is set back to keep the aim at 90.
        s.Get<Rotator>("Deco")->count = 0;
        deco->SetLocalEuler({0, 0, c.at});
        s.Get<Rotator>("Deco")->MyRotator();
        EXPECT_NEAR(own->from.z, c.from, 1e-3f) << c.at;
        EXPECT_NEAR(own->to.z, c.to, 1e-3f) << c.at;
    }
}

TEST(Rotator, HiddenItDoesNotStepAndShownItGoesOnWithTheDelayItHadLeft) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(Scene(0)));
    LogCapture log;
    s.Step();
    s.RunSeconds(5.0); // 7 s before the first step
    s.Find("Deco")->SetActive(false);
    const Steps hidden = RunFor(s, log, 40.0);
    EXPECT_TRUE(hidden.times.empty()) << "no step while hidden";
    for (const char* button : {"L", "R"}) {
        std::vector<RotationTween*> tweens;
        s.Find(button)->GetComponents(tweens);
        EXPECT_FALSE(tweens[0]->IsPlaying()) << button << " is left alone";
    }
    s.Find("Deco")->SetActive(true);
    const double shown = s.ScaledNow();
    // With 7 s left, one step falls within these 15 s; the next, 12 s after it at about 19 s, does
    // not.
    const Steps after = RunFor(s, log, 15.0);
    ASSERT_EQ(after.times.size(), 1u);
    EXPECT_NEAR(after.times[0] - shown, 7.0 - 1.0 / 60.0, 0.03) << "the 7 s it had left";
    EXPECT_EQ(after.lines[0], "TWEEN-0");
    EXPECT_EQ(s.Get<Rotator>("Deco")->counter, 1);
}

TEST(Rotator, PausedTimeHoldsTheSchedule) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(Scene(0)));
    LogCapture log;
    s.Step();
    Time::SetScale(0.0f);
    // RunFor is no use here: it waits for scaled time to pass, and a scale of 0 holds that still.
    s.RunSeconds(30.0);
    EXPECT_EQ(log.CountContaining("TWEEN-"), 0);
}

} // namespace
} // namespace snow::test
