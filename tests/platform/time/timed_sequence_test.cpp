#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/headless_scene.h"
#include "support/step_recorder.h"

namespace snow::test {
namespace {

using Steps = std::vector<std::string>;

constexpr const char* kOneRecorder = R"({"objects": [
    {"name": "Parent", "children": [{"name": "A", "components": [{"type": "StepRecorder"}]}]}
]})";

Steps SequenceStepsOf(std::string_view label) {
    Steps out;
    for (const auto& step : StepRecorder::StepsOf(label)) {
        if (step.rfind("seq:", 0) == 0 || step.rfind("own:", 0) == 0) {
            out.push_back(step);
        }
    }
    return out;
}

TimedSequence WakeTimes(std::vector<double>& out, float seconds, int waits) {
    for (int i = 0; i < waits; ++i) {
        co_await WaitSeconds{seconds};
        out.push_back(Time::Now());
    }
}

TEST(TimedSequence, RunsItsFirstStepInsideTheStartCall) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kOneRecorder));
    auto* a = s.Get<StepRecorder>("Parent/A");
    a->StartSequence(a->Ticks(0.1f, 2));
    EXPECT_EQ(SequenceStepsOf("A"), Steps{"seq:start"});
    EXPECT_EQ(a->RunningSequences(), 1u);
    s.RunSeconds(0.5);
    EXPECT_EQ(SequenceStepsOf("A"), (Steps{"seq:start", "seq:1", "seq:2"}));
    EXPECT_EQ(a->RunningSequences(), 0u);
}

// Each wake is late by up to one frame; the next wait counts from when the wait was due, not from the late wake,
// so after a hundred waits the sequence is still within one frame of a hundred times the wait.
TEST(TimedSequence, WaitsOnScaledTimeNoDrift) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kOneRecorder));
    auto* a = s.Get<StepRecorder>("Parent/A");
    std::vector<double> wakes;
    constexpr float kWait = 0.11f; // not a whole number of frames
    a->StartSequence(WakeTimes(wakes, kWait, 100));
    s.RunSeconds(11.5);
    ASSERT_EQ(wakes.size(), 100u);
    for (size_t k = 0; k < wakes.size(); ++k) {
        const double due = static_cast<double>(k + 1) * static_cast<double>(kWait);
        EXPECT_GE(wakes[k] + 1e-6, due) << "wake " << k + 1;
        EXPECT_LT(wakes[k], due + kFrame + 1e-6) << "wake " << k + 1;
    }
}

TEST(TimedSequence, HalfTimeScaleHalvesTheSpeed) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kOneRecorder));
    auto* a = s.Get<StepRecorder>("Parent/A");
    Time::SetScale(0.5f);
    a->StartSequence(a->Ticks(0.5f, 1));
    s.RunSeconds(0.9);
    EXPECT_EQ(SequenceStepsOf("A"), Steps{"seq:start"});
    s.RunSeconds(0.2);
    EXPECT_EQ(SequenceStepsOf("A"), (Steps{"seq:start", "seq:1"}));
}

struct StopCase : NamedCase {
    std::function<void(HeadlessScene&, StepRecorder&)> stop;
    bool reactivate; ///< after the stop, show the object again: the sequence must not come back
};

class SequenceStop : public testing::TestWithParam<StopCase> {};

// Ends the sequence for good.
TEST_P(SequenceStop, EndsForGood) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kOneRecorder));
    auto* a = s.Get<StepRecorder>("Parent/A");
    a->StartSequence(a->Ticks(0.1f, 10));
    s.RunSeconds(0.15);
    ASSERT_EQ(SequenceStepsOf("A"), (Steps{"seq:start", "seq:1"}));

    GetParam().stop(s, *a);
    s.RunSeconds(0.5);
    if (GetParam().reactivate) {
        s.Find("Parent")->SetActive(true);
        s.Find("Parent/A")->SetActive(true);
        s.RunSeconds(0.5);
    }
    EXPECT_EQ(SequenceStepsOf("A"), (Steps{"seq:start", "seq:1"}));
    EXPECT_EQ(s.GetEngine().GetSequences().RunningCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    , SequenceStop,
    testing::Values(StopCase{"DeactivatingItsObject",
                             [](HeadlessScene&, StepRecorder& a) { a.Object().SetActive(false); }, true},
                    StopCase{"DeactivatingAParent",
                             [](HeadlessScene& s, StepRecorder&) { s.Find("Parent")->SetActive(false); }, true},
                    StopCase{"DestroyingItsObject",
                             [](HeadlessScene& s, StepRecorder& a) { s.GetScene().Destroy(&a.Object()); }, false},
                    StopCase{"StopAll", [](HeadlessScene&, StepRecorder& a) { a.StopAllSequences(); }, false}),
    CaseName{});

// Switching only the behaviour off leaves its sequences running.
TEST(TimedSequence, BehaviourOffLeavesItRunning) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kOneRecorder));
    auto* a = s.Get<StepRecorder>("Parent/A");
    a->StartSequence(a->Ticks(0.1f, 2));
    a->SetEnabled(false);
    s.RunSeconds(0.25);
    EXPECT_EQ(SequenceStepsOf("A"), (Steps{"seq:start", "seq:1", "seq:2"}));
}

/// A sequence that does something to its own behaviour in the middle of a step: the rest of that step still runs,
/// nothing after its next wait does, and nothing crashes.
TimedSequence StopsItself(StepRecorder& self, std::function<void(StepRecorder&)> action) {
    co_await WaitSeconds{0.1f};
    self.Record("own:before");
    action(self);
    self.Record("own:same step");
    co_await WaitSeconds{0.1f};
    self.Record("own:never");
}

struct SelfStopCase : NamedCase {
    std::function<void(StepRecorder&)> action;
};

class SequenceStopsItsOwnBehaviour : public testing::TestWithParam<SelfStopCase> {};

// Finishes the step and never resumes.
TEST_P(SequenceStopsItsOwnBehaviour, NeverResumes) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kOneRecorder));
    auto* a = s.Get<StepRecorder>("Parent/A");
    a->StartSequence(StopsItself(*a, GetParam().action));
    a->StartSequence(a->Ticks(0.05f, 10)); // a sibling sequence of the same behaviour stops with it
    s.RunSeconds(0.12);
    EXPECT_EQ(StepRecorder::Occurrences("A:own:before"), 1);
    EXPECT_EQ(StepRecorder::Occurrences("A:own:same step"), 1);
    s.RunSeconds(1.0);
    EXPECT_EQ(StepRecorder::Occurrences("A:own:never"), 0);
    EXPECT_EQ(StepRecorder::Occurrences("A:seq:3"), 0);
    EXPECT_EQ(s.GetEngine().GetSequences().RunningCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    , SequenceStopsItsOwnBehaviour,
    testing::Values(SelfStopCase{"StopAll", [](StepRecorder& a) { a.StopAllSequences(); }},
                    SelfStopCase{"Deactivate", [](StepRecorder& a) { a.Object().SetActive(false); }},
                    SelfStopCase{"Destroy", [](StepRecorder& a) { Engine::Get().GetScene().Destroy(&a.Object()); }}),
    CaseName{});

TEST(TimedSequence, EndOfFrameResumesInTheSameFrame) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kOneRecorder));
    auto* a = s.Get<StepRecorder>("Parent/A");
    std::vector<uint64_t> frames;
    auto sequence = [](std::vector<uint64_t>& out) -> TimedSequence {
        co_await EndOfFrame{};
        out.push_back(Time::Frame());
        co_await EndOfFrame{};
        out.push_back(Time::Frame());
    };
    s.Step();
    a->StartSequence(sequence(frames));
    s.Step(3);
    EXPECT_EQ(frames, (std::vector<uint64_t>{2, 3}));
}

} // namespace
} // namespace snow::test
