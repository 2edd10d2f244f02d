/*
 * Runs delayed handler calls in a headless scene and checks which ran, in what order and on which
 * frame. A recorder schedules a handler by name, stepping the scene lets the call fall due, and
 * the handler leaves a step under its object's label, which `CallsOf` reads back. The scene has to
 * be loaded first, since the recorders come from it. `IsCallPending` shows the state between
 * steps, before a handler has left any trace.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/diagnostics/log.h"
#include "platform/scene/field_util.h"
#include "support/case_name.h"
#include "support/headless_scene.h"
#include "support/step_recorder.h"

namespace snow::test {
namespace {

using Steps = std::vector<std::string>;

// Two objects with the same component, so that a test can show a call or a cancel on A leaves B
// alone.
constexpr const char* kTwoRecorders = R"({"objects": [
    {"name": "A", "components": [{"type": "StepRecorder"}]},
    {"name": "B", "components": [{"type": "StepRecorder"}]}
]})";

/// Handler calls of a recorder, without its lifecycle steps.
Steps CallsOf(std::string_view label) {
    Steps out;
    for (const auto& step : StepRecorder::StepsOf(label)) {
        // Filters by exact name and keeps the rest, so a step with its argument, such as
        // "Count(7)", passes.
        if (step != "create" && step != "enable" && step != "first" && step != "disable" && step != "destroy") {
            out.push_back(step);
        }
    }
    return out;
}

struct Scheduled {
    const char* handler;
    float seconds;
};

struct OrderCase : NamedCase {
    std::vector<Scheduled> calls;
    Steps expected;
};

class ScheduledCallOrder : public testing::TestWithParam<OrderCase> {};

// Runs earliest first and ties in scheduling order.
TEST_P(ScheduledCallOrder, EarliestFirst) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kTwoRecorders));
    auto* a = s.Get<StepRecorder>("A");
    // Scheduled in list order before any frame runs; the case with equal times depends on that
    // order.
    for (const Scheduled& c : GetParam().calls) {
        a->ScheduleCall(c.handler, c.seconds);
    }
    // Well past the longest delay in the cases, 0.3 seconds, so a call missing from the result was
    // lost and not merely late.
    s.RunSeconds(1.0);
    EXPECT_EQ(CallsOf("A"), GetParam().expected);
}

// In "SameNameTwice" the times are Ping 0.2, Pong 0.1 and Ping 0.3, which gives Pong, Ping, Ping:
// a second call of the same name is added and doesn't replace the first.
INSTANTIATE_TEST_SUITE_P(
    , ScheduledCallOrder,
    testing::Values(OrderCase{"ByDueTime", {{"Pong", 0.3f}, {"Ping", 0.1f}}, {"Ping", "Pong"}},
                    OrderCase{"TiesKeepSchedulingOrder", {{"Pong", 0.2f}, {"Ping", 0.2f}}, {"Pong", "Ping"}},
                    // Both fall due within the first frame: the earlier one still goes first.
                    OrderCase{"WithinOneFrame", {{"Pong", 0.015f}, {"Ping", 0.005f}}, {"Ping", "Pong"}},
                    OrderCase{
                        "SameNameTwice", {{"Ping", 0.2f}, {"Pong", 0.1f}, {"Ping", 0.3f}}, {"Pong", "Ping", "Ping"}}),
    CaseName{});

// Runs on the first frame that reaches its time and only once.
TEST(ScheduledCall, RunsOnceWhenDue) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kTwoRecorders));
    auto* a = s.Get<StepRecorder>("A");
    a->ScheduleCall("Ping", 0.5f);
    // Stops while the time is still short of 0.5 but one more frame would reach it, so the single
    // step below is the one on which the call falls due.
    while (s.ScaledNow() + kFrame < 0.5) {
        s.Step();
    }
    EXPECT_EQ(CallsOf("A"), Steps{});
    EXPECT_TRUE(a->IsCallPending("Ping"));
    s.Step();
    EXPECT_EQ(CallsOf("A"), Steps{"Ping"});
    EXPECT_FALSE(a->IsCallPending("Ping"));
    // A call that repeated, or stayed queued after running, would leave a second Ping in this
    // second.
    s.RunSeconds(1.0);
    EXPECT_EQ(CallsOf("A"), Steps{"Ping"});
}

// CancelByName drops only that name on that behaviour.
TEST(ScheduledCall, CancelByNameDropsOnlyThat) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kTwoRecorders));
    auto* a = s.Get<StepRecorder>("A");
    auto* b = s.Get<StepRecorder>("B");
    // Two calls of the same name are pending, and the one cancel below has to remove both.
    a->ScheduleCall("Ping", 0.1f);
    a->ScheduleCall("Ping", 0.2f);
    a->ScheduleCall("Pong", 0.1f);
    b->ScheduleCall("Ping", 0.1f);
    a->CancelCall("Ping");
    EXPECT_FALSE(a->IsCallPending("Ping"));
    EXPECT_TRUE(a->IsCallPending("Pong"));
    EXPECT_TRUE(b->IsCallPending("Ping"));
    s.RunSeconds(0.5);
    EXPECT_EQ(CallsOf("A"), Steps{"Pong"});
    EXPECT_EQ(CallsOf("B"), Steps{"Ping"});
}

TEST(ScheduledCall, CancelAllDropsEveryCallOfThatBehaviourOnly) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kTwoRecorders));
    auto* a = s.Get<StepRecorder>("A");
    auto* b = s.Get<StepRecorder>("B");
    a->ScheduleCall("Ping", 0.1f);
    a->ScheduleCall("Pong", 0.2f);
    b->ScheduleCall("Pong", 0.1f);
    a->CancelAllCalls();
    s.RunSeconds(0.5);
    EXPECT_EQ(CallsOf("A"), Steps{});
    EXPECT_EQ(CallsOf("B"), Steps{"Pong"});
}

// A call scheduled during the pass waits for the next frame.
TEST(ScheduledCall, ACallMidPassWaitsAFrame) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kTwoRecorders));
    auto* a = s.Get<StepRecorder>("A");
    // With no delay the call is due on the very next step. Running "Chain" leaves a Ping pending;
    // if such calls ran in the same pass, a handler that kept scheduling itself without delay
    // would never let the frame end.
    a->ScheduleCall("Chain", 0.0f);
    s.Step();
    EXPECT_EQ(CallsOf("A"), Steps{"Chain"});
    EXPECT_TRUE(a->IsCallPending("Ping"));
    s.Step();
    EXPECT_EQ(CallsOf("A"), (Steps{"Chain", "Ping"}));
}

TEST(ScheduledCall, AnIntegerArgumentReachesTheHandler) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kTwoRecorders));
    auto* a = s.Get<StepRecorder>("A");
    const HandlerInfo* h = FindHandler(*a, "Count");
    ASSERT_NE(h, nullptr);
    // Given to the scheduler directly, with the handler already looked up, because the argument
    // travels in the `HandlerArg`.
    s.GetEngine().GetScheduler().Schedule(*a, *h, 0.1, HandlerArg{true, 7});
    s.RunSeconds(0.2);
    EXPECT_EQ(CallsOf("A"), Steps{"Count(7)"});
}

// An unknown handler logs one error and schedules nothing.
TEST(ScheduledCall, AnUnknownHandlerLogsOnce) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kTwoRecorders));
    auto* a = s.Get<StepRecorder>("A");
    // Begins after the load, so that only lines logged from here on are counted.
    LogCapture log;
    a->ScheduleCall("NoSuchHandler", 0.1f);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_NE(log.lines[0].message.find("NoSuchHandler"), std::string::npos) << log.lines[0].message;
    EXPECT_NE(log.lines[0].message.find("StepRecorder"), std::string::npos) << log.lines[0].message;
    EXPECT_FALSE(a->IsCallPending("NoSuchHandler"));
    EXPECT_EQ(s.GetEngine().GetScheduler().PendingCount(), 0u);
    // Runs past the 0.1 seconds asked for, to show that no second error comes when the call would
    // have been due.
    s.RunSeconds(0.3);
    EXPECT_EQ(log.lines.size(), 1u);
}

} // namespace
} // namespace snow::test
