/*
 * Steps a headless scene of box triggers and checks when a contact is reported to the recorders on
 * either side. A test loads objects from JSON, may change a position, scale or enabled state,
 * steps some frames and counts entries such as "A:contact:B", which stands for A being told about
 * B. The counts show one report when touching begins, none while it lasts, and another after a
 * separation.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/box_trigger.h"
#include "support/case_name.h"
#include "support/headless_scene.h"
#include "support/step_recorder.h"

namespace snow::test {
namespace {

// Two overlapping shapes, each on an object with a recorder, and a third shape (no behaviour) far away.
constexpr const char* kContactScene = R"({"objects": [
    {"name": "A", "size": [100, 100], "components": [{"type": "BoxTrigger"}, {"type": "StepRecorder"}]},
    {"name": "B", "position": [60, 0], "size": [100, 100], "components": [{"type": "BoxTrigger"}, {"type": "StepRecorder"}]},
    {"name": "Plain", "position": [1000, 0], "size": [100, 100], "components": [{"type": "BoxTrigger"}]}
]})";

// Boxes are centred on their objects: A covers -50..50 and B covers 10..110 on x, so they overlap
// from the first frame. Ten frames still give one report per side.
TEST(Contacts, StartOnceWhileTheShapesKeepTouching) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kContactScene));
    s.Step(10);
    EXPECT_EQ(StepRecorder::Occurrences("A:contact:B"), 1);
    EXPECT_EQ(StepRecorder::Occurrences("B:contact:A"), 1);
}

TEST(Contacts, AShapeWithoutABehaviourStillTouchesOneWithIt) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kContactScene));
    s.Step();
    // Plain now covers -110..-10, which overlaps A at -50..-10 and stops 20 short of B.
    s.Find("Plain")->SetLocalPosition({-60, 0, 0});
    s.Step(3);
    EXPECT_EQ(StepRecorder::Occurrences("A:contact:Plain"), 1);
    EXPECT_EQ(StepRecorder::Occurrences("B:contact:Plain"), 0) << "B at 60 and Plain at -60 do not touch";
}

// set must end the contact when on is false and restore it when on is true; the test calls it in
// that order.
struct SwitchCase : NamedCase {
    std::function<void(HeadlessScene&, bool on)> set;
};

class ContactsAfterSwitching : public testing::TestWithParam<SwitchCase> {};

// Start again when switched back on.
TEST_P(ContactsAfterSwitching, StartAgain) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kContactScene));
    s.Step(3);
    GetParam().set(s, false);
    s.Step(3);
    EXPECT_EQ(StepRecorder::Occurrences("A:contact:B"), 1);
    GetParam().set(s, true);
    s.Step(3);
    EXPECT_EQ(StepRecorder::Occurrences("A:contact:B"), 2);
    EXPECT_EQ(StepRecorder::Occurrences("B:contact:A"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    , ContactsAfterSwitching,
    testing::Values(SwitchCase{"ShapeOffAndOn",
                               [](HeadlessScene& s, bool on) { s.Get<BoxTrigger>("B")->SetEnabled(on); }},
                    SwitchCase{"ObjectHiddenAndShown", [](HeadlessScene& s, bool on) { s.Find("B")->SetActive(on); }},
                    SwitchCase{"MovedApartAndBack",
                               [](HeadlessScene& s, bool on) {
                                   s.Find("B")->SetLocalPosition({on ? 60.0f : 500.0f, 0, 0});
                               }}),
    CaseName{});

TEST(Contacts, NoneStartWhileTheTimeScaleIsZero) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kContactScene));
    // Parts the boxes before the first frame, so that no contact has begun when time stops.
    s.Find("B")->SetLocalPosition({500, 0, 0});
    s.Step();
    Time::SetScale(0.0f);
    s.Find("B")->SetLocalPosition({60, 0, 0});
    s.Step(10);
    EXPECT_EQ(StepRecorder::Occurrences("A:contact:B"), 0);
    // The overlap formed while time stood still is not lost: the next frame at scale one reports
    // it to both sides.
    Time::SetScale(1.0f);
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("A:contact:B"), 1);
    EXPECT_EQ(StepRecorder::Occurrences("B:contact:A"), 1);
}

// A disabled behaviour gets no contact but the other side does.
TEST(Contacts, ADisabledSideGetsNoContact) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kContactScene));
    // Only the recorder is switched off; B's BoxTrigger stays enabled, so A still has something to
    // touch.
    s.Get<StepRecorder>("B")->SetEnabled(false);
    s.Step(2);
    EXPECT_EQ(StepRecorder::Occurrences("A:contact:B"), 1);
    EXPECT_EQ(StepRecorder::Occurrences("B:contact:A"), 0);
}

// The offset scales with the object: B's centre is 100 - 40 * scale and its half width is 5 *
// scale. At 2.4 that gives 4 and 12, hence -8..16, which meets A's -5..5.
TEST(Contacts, TheBoxFollowsScaleAndOffset) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "A", "size": [10, 10], "components": [{"type": "BoxTrigger"}, {"type": "StepRecorder"}]},
        {"name": "B", "position": [100, 0], "scale": [1, 1, 1], "size": [10, 10], "components": [
            {"type": "BoxTrigger", "offset": [-40, 0]}, {"type": "StepRecorder"}]}
    ]})"));
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("A:contact:B"), 0) << "B's box reaches 55..65";
    s.Find("B")->SetLocalScale({2, 1, 1});
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("A:contact:B"), 0) << "scaled twice: 10..30";
    s.Find("B")->SetLocalScale({2.4f, 1, 1});
    s.Step();
    EXPECT_EQ(StepRecorder::Occurrences("A:contact:B"), 1) << "scaled 2.4 times: -8..16";
}

} // namespace
} // namespace snow::test
