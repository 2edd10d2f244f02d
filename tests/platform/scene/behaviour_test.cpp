/*
 * Pins down the order in which a behaviour's steps run as its object, or the behaviour itself, is
 * switched, stepped and destroyed. StepRecorder writes the steps into one static list, which the
 * tests compare whole or per object. Loading and SetActive run create and enable at once, while
 * first and frame wait for the next Step. The Activation tests add parents, children and running
 * sequences.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/headless_scene.h"
#include "support/step_recorder.h"

namespace snow::test {
namespace {

using Steps = std::vector<std::string>;

// Run in lifecycle order with every first frame before any per frame step.
TEST(BehaviourSteps, RunInLifecycleOrder) {
    HeadlessScene s;
    // recordFrames puts the per frame steps in the list; recorders without it, as in the
    // Activation tests, log no frame entries.
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "A", "components": [{"type": "StepRecorder", "recordFrames": true}]},
        {"name": "B", "components": [{"type": "StepRecorder", "recordFrames": true}]}
    ]})"));
    SceneObject* a = s.Find("A");
    SceneObject* b = s.Find("B");
    s.Step(2);
    a->SetActive(false);
    s.Step();
    // Switching back on repeats enable but not create or first, which have already run for this
    // behaviour.
    a->SetActive(true);
    s.Step();
    // Each object goes through disable and then destroy, and A finishes both before B begins.
    s.GetScene().Destroy(a);
    s.GetScene().Destroy(b);
    s.Step();
    EXPECT_EQ(StepRecorder::Steps(), (Steps{
                                         "A:create",  "A:enable",  "B:create",  "B:enable", // loading
                                         "A:first",   "B:first",   "A:frame",   "B:frame",  // frame 1
                                         "A:frame",   "B:frame",                            // frame 2
                                         "A:disable", "B:frame",                            // frame 3
                                         "A:enable",  "A:frame",   "B:frame",               // frame 4: no second first
                                         "A:disable", "A:destroy", "B:disable", "B:destroy",
                                     }));
}

// A disabled behaviour is created but not enabled until switched on.
TEST(BehaviourSteps, ADisabledOneWaitsForSwitchOn) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "A", "components": [{"type": "StepRecorder", "enabled": false, "recordFrames": true}]}
    ]})"));
    // Two frames pass with only create logged: an active object creates its behaviour even when
    // the behaviour is disabled.
    s.Step(2);
    EXPECT_EQ(StepRecorder::StepsOf("A"), (Steps{"create"}));
    s.Get<StepRecorder>("A")->SetEnabled(true);
    s.Step();
    // Disabled before the Step, so the list ends with disable and gets no second frame entry.
    s.Get<StepRecorder>("A")->SetEnabled(false);
    s.Step();
    EXPECT_EQ(StepRecorder::StepsOf("A"), (Steps{"create", "enable", "first", "frame", "disable"}));
}

// An object that was never active runs no steps even when destroyed.
TEST(BehaviourSteps, NeverActiveRunsNoSteps) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "Sleeper", "active": false, "components": [{"type": "StepRecorder"}]}
    ]})"));
    s.Step(3);
    // No destroy is logged because create never ran; without the one there is no other.
    s.GetScene().Destroy(s.Find("Sleeper"));
    s.Step();
    EXPECT_EQ(StepRecorder::Steps(), Steps{});
}

// A behaviour enabled during a frame starts on the next one before its first per frame step.
TEST(BehaviourSteps, EnabledMidFrameStartsOnTheNext) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "Late", "active": false, "components": [{"type": "StepRecorder", "recordFrames": true}]}
    ]})"));
    s.Step();
    s.Find("Late")->SetActive(true);
    // Checked before another Step, which shows that SetActive itself runs create and enable.
    EXPECT_EQ(StepRecorder::StepsOf("Late"), (Steps{"create", "enable"}));
    s.Step(2);
    EXPECT_EQ(StepRecorder::StepsOf("Late"), (Steps{"create", "enable", "first", "frame", "frame"}));
}

TEST(Activation, FollowsTheHierarchyAndStopsTheSequencesBelow) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "P", "components": [{"type": "StepRecorder"}], "children": [
            {"name": "C", "components": [{"type": "StepRecorder"}], "children": [
                {"name": "G", "active": false, "components": [{"type": "StepRecorder"}]}
            ]}
        ]}
    ]})"));
    SceneObject* p = s.Find("P");
    SceneObject* g = s.Find("P/C/G");
    auto* c = s.Get<StepRecorder>("P/C");
    s.Step();
    // C:seq:start is logged within this call, as no frame runs between it and the switch-off
    // below.
    c->StartSequence(c->Ticks(0.1f, 100));
    ASSERT_EQ(c->RunningSequences(), 1u);

    p->SetActive(false);
    EXPECT_FALSE(c->Object().ActiveInHierarchy());
    // The parent's switch changes the child's state in the hierarchy but not the child's own flag,
    // which is why C comes back with P.
    EXPECT_TRUE(c->Object().ActiveSelf());
    EXPECT_EQ(c->RunningSequences(), 0u);
    // This wait and the one after switching back on give a surviving sequence time to log a tick.
    // The list below has none, so a stopped sequence does not resume.
    s.RunSeconds(0.5);
    p->SetActive(true);
    s.RunSeconds(0.5);
    g->SetActive(true);
    s.Step();

    EXPECT_EQ(StepRecorder::Steps(), (Steps{
                                         "P:create", "P:enable", "C:create", "C:enable", // loading; G is inactive
                                         "P:first", "C:first",                           // frame 1
                                         "C:seq:start",                                  // started, then stopped
                                         "P:disable", "C:disable",                       // parent first
                                         "P:enable", "C:enable",                         // G keeps its own flag
                                         "G:create", "G:enable", "G:first",              // only G starts anew
                                     }));
}

TEST(Activation, ASequenceCannotStartOnAnInactiveObject) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "Off", "active": false, "components": [{"type": "StepRecorder"}]}
    ]})"));
    auto* r = s.Get<StepRecorder>("Off");
    r->StartSequence(r->Ticks(0.1f, 3));
    s.RunSeconds(0.5);
    // The call leaves neither a running sequence nor a seq:start entry, even after half a second.
    EXPECT_EQ(r->RunningSequences(), 0u);
    EXPECT_TRUE(StepRecorder::StepsOf("Off").empty());
}

} // namespace
} // namespace snow::test
