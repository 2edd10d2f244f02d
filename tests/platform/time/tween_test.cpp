/*
 * Plays tweens loaded from small JSON scenes and checks their progress, direction and effect on
 * the object's transform. Each test starts a tween by a call or by activation, lets scaled frames
 * pass, then compares progress with elapsed time divided by duration. Checks after running frames
 * allow a small tolerance, because time advances in whole frames; values set by a reset or by
 * reaching an end are compared exactly.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/time/tween.h"
#include "support/case_name.h"
#include "support/headless_scene.h"

namespace snow::test {
namespace {

// The object stands at -50, outside the tween's path from 0 to 100, so a position the tween has
// not touched can't be mistaken for its start value.
constexpr const char* kTweenScene = R"({"objects": [
    {"name": "Mover", "position": [-50, 0], "components": [
        {"type": "PositionTween", "from": [0, 0, 0], "to": [100, 0, 0], "duration": 1.0}
    ]}
]})";

TEST(Tween, ReverseMidWayContinuesFromWhereItStands) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kTweenScene));
    auto* t = s.Get<PositionTween>("Mover");
    SceneObject* o = s.Find("Mover");
    t->PlayForward();
    s.RunSeconds(0.5);
    ASSERT_NEAR(o->LocalPosition().x, 50.0f, 1.0f);

    t->PlayReverse();
    s.Step();
    // One frame back from the middle. Starting the reverse from an end would put x near 100 or 0
    // instead.
    EXPECT_NEAR(o->LocalPosition().x, 50.0f - 100.0f * kFrame, 1.0f) << "no jump to either end";
    s.RunSeconds(0.25);
    // Half way, less the single step and the quarter second since: 0.5 - kFrame - 0.25.
    EXPECT_NEAR(t->Progress(), 0.25f - kFrame, 0.02f);
    EXPECT_TRUE(t->IsPlaying());
    // Longer than the quarter second left, so the tween must stop at its start and not run below
    // zero.
    s.RunSeconds(0.5);
    EXPECT_FALSE(t->IsPlaying());
    EXPECT_EQ(t->Progress(), 0.0f);
    EXPECT_EQ(o->LocalPosition(), (Vec3{0, 0, 0}));

    t->Play(true);
    s.RunSeconds(0.3);
    EXPECT_NEAR(t->Progress(), 0.3f, 0.02f);
    EXPECT_TRUE(t->IsForward());
}

TEST(Tween, ResetAppliesTheStartValueAtOnceAndStops) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kTweenScene));
    auto* t = s.Get<PositionTween>("Mover");
    SceneObject* o = s.Find("Mover");
    EXPECT_EQ(o->LocalPosition().x, -50.0f) << "loading applies nothing";
    // Turns the direction backward first, so that the check for forward below proves the reset
    // restores it.
    t->PlayReverse();
    s.RunSeconds(0.2);
    t->ResetToBeginning();
    EXPECT_EQ(o->LocalPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(t->Progress(), 0.0f);
    EXPECT_FALSE(t->IsPlaying());
    EXPECT_TRUE(t->IsForward());

    t->PlayForward();
    s.RunSeconds(0.5);
    // Moves the object off the path. No frame runs before the next check, so `ResetAndPlay` itself
    // has to write the start position.
    o->SetLocalPosition({999, 0, 0});
    t->ResetAndPlay();
    EXPECT_EQ(o->LocalPosition(), (Vec3{0, 0, 0}));
    s.RunSeconds(0.25);
    EXPECT_NEAR(t->Progress(), 0.25f, 0.02f);
}

/// `name`: the style's name in the scene file
struct StyleCase : NamedCase {
    float progress;
    bool playing;
    bool forward;
};

class TweenStyles : public testing::TestWithParam<StyleCase> {};

// Place the progress after one and a quarter durations.
TEST_P(TweenStyles, ProgressAfterOneAndAQuarter) {
    HeadlessScene s;
    // The style's name is spliced into the scene, so the case also covers reading it from the
    // file. "from" is left out, and the position check at the end relies on it being zero.
    const std::string scene = R"({"objects": [{"name": "Mover", "components": [
        {"type": "PositionTween", "to": [100, 0, 0], "duration": 0.5, "style": ")" +
                              std::string(GetParam().name) + R"("}]}]})";
    ASSERT_TRUE(s.MustLoad(scene));
    auto* t = s.Get<PositionTween>("Mover");
    t->PlayForward();
    // 0.625 seconds over a duration of 0.5 is 1.25 durations.
    s.RunSeconds(0.625);
    EXPECT_NEAR(t->Progress(), GetParam().progress, 0.02f);
    EXPECT_EQ(t->IsPlaying(), GetParam().playing);
    EXPECT_EQ(t->IsForward(), GetParam().forward);
    EXPECT_NEAR(s.Find("Mover")->LocalPosition().x, 100.0f * GetParam().progress, 2.0f);
}

// At 1.25 durations "Once" has stopped at 1, "Loop" has wrapped to 0.25, and "PingPong" turned at
// 1 and came back to 0.75, now moving backward.
INSTANTIATE_TEST_SUITE_P(, TweenStyles,
                         testing::Values(StyleCase{"Once", 1.0f, false, true}, StyleCase{"Loop", 0.25f, true, true},
                                         StyleCase{"PingPong", 0.75f, true, false}),
                         CaseName{});

/// `name`: the tween's component type
struct KindCase : NamedCase {
    std::function<Vec3(const SceneObject&)> read;
};

class TweenKinds : public testing::TestWithParam<KindCase> {};

// Apply their value to their own part of the transform.
TEST_P(TweenKinds, ApplyToTheirOwnPart) {
    HeadlessScene s;
    // The three axes have different values, so a swapped or dropped axis shows.
    const std::string scene = R"({"objects": [{"name": "O", "components": [{"type": ")" + std::string(GetParam().name) +
                              R"(", "from": [2, 4, 6], "to": [4, 8, 12], "duration": 1.0}]}]})";
    ASSERT_TRUE(s.MustLoad(scene));
    // Taken through the base class because the concrete type changes with the case; the tween is
    // the first component of its object.
    auto* t = dynamic_cast<TweenBase*>(s.Find("O")->Components().front().get());
    ASSERT_NE(t, nullptr);
    t->ResetAndPlay();
    EXPECT_EQ(GetParam().read(*s.Find("O")), (Vec3{2, 4, 6}));
    s.RunSeconds(0.5);
    Vec3 v = GetParam().read(*s.Find("O"));
    // Half way between 2 and 4, 4 and 8, and 6 and 12. The tolerances grow with the spans, at 2.5
    // percent of each.
    EXPECT_NEAR(v.x, 3.0f, 0.05f);
    EXPECT_NEAR(v.y, 6.0f, 0.1f);
    EXPECT_NEAR(v.z, 9.0f, 0.15f);
}

INSTANTIATE_TEST_SUITE_P(, TweenKinds,
                         testing::Values(KindCase{"PositionTween",
                                                  [](const SceneObject& o) { return o.LocalPosition(); }},
                                         KindCase{"RotationTween", [](const SceneObject& o) { return o.LocalEuler(); }},
                                         KindCase{"ScaleTween", [](const SceneObject& o) { return o.LocalScale(); }}),
                         CaseName{});

// PlayOnEnable restarts on every activation, and an inactive tween holds.
TEST(Tween, PlayOnEnableRestartsEachTime) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [{"name": "O", "components": [
        {"type": "PositionTween", "to": [100, 0, 0], "playOnEnable": true}]}]})"));
    auto* t = s.Get<PositionTween>("O");
    s.RunSeconds(0.5);
    s.Find("O")->SetActive(false);
    // Read after the object is switched off, so the exact comparison below covers just the time it
    // was inactive.
    const float held = t->Progress();
    s.RunSeconds(0.3);
    EXPECT_EQ(t->Progress(), held);
    s.Find("O")->SetActive(true);
    // No frame has run since the activation, so the restart has to happen inside `SetActive`.
    EXPECT_EQ(t->Progress(), 0.0f);
    EXPECT_TRUE(t->IsPlaying());
}

} // namespace
} // namespace snow::test
