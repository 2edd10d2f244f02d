#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/preference_keys.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/time/tween.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_input.h"
#include "run/main_menu_scene.h"
#include "run_session.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

using snow::test::PrintTo; // the cases print by their names

enum class Press { Left, Right };

bool ButtonEnabled(RunSession& s, std::string_view path) {
    return s.InRun(path)->GetComponent<Button>()->IsEnabled();
}

PositionTween* LaneTween(SceneObject* vehicle, int index) {
    std::vector<PositionTween*> tweens;
    vehicle->GetComponents(tweens);
    return tweens.at(static_cast<size_t>(index));
}

// ---- lane states after a sequence of presses ----

struct LaneCase {
    std::string name;
    std::vector<Press> presses;
    int32_t num;
    int32_t carRow;
    bool leftEnabled;
    bool rightEnabled;
    float x;
    float firstProgress; ///< the left tween's progress at the end (the right one is the other way round)
    float secondProgress;
};

class LaneChange : public ::testing::TestWithParam<LaneCase> {};

// Ends in the lane with its buttons and row.
TEST_P(LaneChange, EndsInTheLaneWithItsRow) {
    const LaneCase& c = GetParam();
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.StopWaves();
    for (Press p : c.presses) {
        s.GetEngine().GetInput().PressKey(p == Press::Left ? Key::Left : Key::Right);
        s.Frames(1);
        s.GetEngine().GetInput().ReleaseKey(p == Press::Left ? Key::Left : Key::Right);
        s.Seconds(0.3);
    }
    MainMenuScene* run = s.Run();
    EXPECT_EQ(run->Num, c.num);
    EXPECT_EQ(RunSession::Manager().carRow, c.carRow);
    EXPECT_EQ(ButtonEnabled(s, "HUD/LaneLeft"), c.leftEnabled);
    EXPECT_EQ(ButtonEnabled(s, "HUD/LaneRight"), c.rightEnabled);
    EXPECT_NEAR(s.Vehicle()->LocalPosition().x, c.x, 0.01f);
    EXPECT_FLOAT_EQ(LaneTween(s.Vehicle(), 0)->Progress(), c.firstProgress);
    EXPECT_FLOAT_EQ(LaneTween(s.Vehicle(), 1)->Progress(), c.secondProgress);
}

INSTANTIATE_TEST_SUITE_P(
    , LaneChange,
    ::testing::Values(
        LaneCase{"Left", {Press::Left}, 1, 1, false, true, -200.0f, 1.0f, 0.0f},
        LaneCase{"Right", {Press::Right}, 1, -1, true, false, 200.0f, 0.0f, 1.0f},
        LaneCase{"LeftThenRight", {Press::Left, Press::Right}, 0, 0, true, true, 0.0f, 0.0f, 0.0f},
        // Back from the right reverses the right-hand tween; the left one is never played.
        LaneCase{"RightThenLeft", {Press::Right, Press::Left}, 0, 0, true, true, 0.0f, 0.0f, 0.0f},
        // The edge button is disabled, so a second press towards the edge does nothing.
        LaneCase{"LeftTwice", {Press::Left, Press::Left}, 1, 1, false, true, -200.0f, 1.0f, 0.0f},
        LaneCase{"RightLeftLeft", {Press::Right, Press::Left, Press::Left}, 1, 1, false, true, -200.0f, 1.0f, 0.0f}),
    [](const ::testing::TestParamInfo<LaneCase>& p) { return p.param.name; });

// Reverses the right tween and leaves the left one alone.
TEST(LaneChangeRightThenLeft, ReversesTheRightTween) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.StopWaves();
    s.Run()->OnRightPress();
    s.Seconds(0.3);
    s.Run()->OnLeftPress();
    EXPECT_FALSE(LaneTween(s.Vehicle(), 0)->IsPlaying());
    EXPECT_TRUE(LaneTween(s.Vehicle(), 1)->IsPlaying());
    EXPECT_FALSE(LaneTween(s.Vehicle(), 1)->IsForward());
}

// A finger held on an arrow: the vehicle sets off when the finger goes down, and the lift adds no second change.
TEST(LaneButtons, ActWhenTheFingerGoesDown) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.StopWaves();
    InputState& input = s.GetEngine().GetInput();
    const Vec2 arrow = s.GetEngine().GetUi().ScreenPointOf(*s.InRun("HUD/LaneLeft"));
    input.PushPointer({PointerEvent::Type::Down, arrow});
    s.Frames(1);
    EXPECT_EQ(RunSession::Manager().carRow, 1);
    EXPECT_TRUE(LaneTween(s.Vehicle(), 0)->IsPlaying());
    s.Seconds(0.5);
    input.PushPointer({PointerEvent::Type::Up, arrow});
    s.Frames(1);
    EXPECT_EQ(RunSession::Manager().carRow, 1);
    EXPECT_EQ(s.Run()->Num, 1);
    const Vec2 right = s.GetEngine().GetUi().ScreenPointOf(*s.InRun("HUD/LaneRight"));
    input.PushPointer({PointerEvent::Type::Down, right});
    s.Frames(1);
    EXPECT_EQ(RunSession::Manager().carRow, 0) << "the other arrow brings it back as its finger lands";
}

// ---- how long a lane change takes ----

struct DurationCase {
    std::string name;
    bool knock;
    float duration;
};

class LaneChangeDuration : public ::testing::TestWithParam<DurationCase> {};

// Is short for a press and long for a knock.
TEST_P(LaneChangeDuration, ShortForPressLongForKnock) {
    const DurationCase& c = GetParam();
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.StopWaves();
    RunSession::Manager().isCarHit = c.knock;
    const size_t mark = s.Mark();
    s.Run()->OnLeftPress();
    EXPECT_FLOAT_EQ(LaneTween(s.Vehicle(), 0)->duration, c.duration);
    // Both kinds of lane change play the same click.
    EXPECT_EQ(s.OneShots(mark, "leftButtonClick"), 1);
    s.Seconds(c.duration * 0.5);
    const float halfway = s.Vehicle()->LocalPosition().x;
    EXPECT_LT(halfway, -5.0f);
    EXPECT_GT(halfway, -195.0f);
    s.Seconds(c.duration * 0.5 + RunSession::kDt);
    EXPECT_FLOAT_EQ(s.Vehicle()->LocalPosition().x, -200.0f);
}

INSTANTIATE_TEST_SUITE_P(, LaneChangeDuration,
                         ::testing::Values(DurationCase{"Press", false, 0.2f}, DurationCase{"Knock", true, 0.8f}),
                         [](const ::testing::TestParamInfo<DurationCase>& p) { return p.param.name; });

// ---- the picture between a press and its restore ----

struct PictureCase {
    int32_t boat;
    Press press;
    std::string banking;
    std::string straight;
};

class LanePicture : public ::testing::TestWithParam<PictureCase> {};

// Banks towards the press until the restore.
TEST_P(LanePicture, BanksUntilTheRestore) {
    const PictureCase& c = GetParam();
    RunSession s;
    ASSERT_TRUE(s.StartRun({{pref::kBoatNum, c.boat}}));
    s.StopWaves();
    AssetTable& assets = s.GetEngine().GetAssets();
    SpriteRenderer* ghost = s.Vehicle()->Child(0)->GetComponent<SpriteRenderer>();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(assets.SpriteName(ghost->sprite), c.straight);
    EXPECT_EQ(assets.SpriteName(s.Run()->defaultsprite), c.straight);
    if (c.press == Press::Left) {
        s.Run()->OnLeftPress();
    } else {
        s.Run()->OnRightPress();
    }
    EXPECT_EQ(assets.SpriteName(ghost->sprite), c.banking);
    s.Seconds(0.33);
    EXPECT_EQ(assets.SpriteName(ghost->sprite), c.banking);
    s.Seconds(0.04);
    EXPECT_EQ(assets.SpriteName(ghost->sprite), c.straight);
}

INSTANTIATE_TEST_SUITE_P(Vehicles, LanePicture,
                         ::testing::Values(PictureCase{0, Press::Left, "boat1_left", "boat1"},
                                           PictureCase{0, Press::Right, "boat1_right", "boat1"},
                                           PictureCase{2, Press::Left, "boat3_left", "boat3"},
                                           PictureCase{5, Press::Right, "boat6_right", "boat6"}),
                         [](const ::testing::TestParamInfo<PictureCase>& p) { return p.param.banking; });

TEST(LanePicture, EveryPressSchedulesItsOwnRestore) {
    RunSession s;
    ASSERT_TRUE(s.StartRun());
    s.StopWaves();
    s.Run()->OnLeftPress();
    s.Frames(3);
    s.Run()->OnRightPress();
    s.Frames(3);
    s.Run()->OnRightPress();
    EXPECT_EQ(s.GetEngine().GetScheduler().PendingCount(s.Run()), 3u);
    s.Seconds(0.4);
    EXPECT_EQ(s.GetEngine().GetScheduler().PendingCount(s.Run()), 0u);
}

} // namespace
} // namespace snow::test
