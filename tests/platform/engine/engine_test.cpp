/*
 * Loads small JSON scenes into a HeadlessScene, steps them by hand and checks when things happen:
 * the order of phases within one frame, the cap on a long frame step, and what a changed time
 * scale holds back. The frame order test reads notes that a probe component leaves in a static
 * list. The time scale tests set the scale between steps and compare something that runs on scaled
 * time with something that does not.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/time/tween.h"
#include "platform/ui/ui.h"
#include "support/headless_scene.h"
#include "support/step_recorder.h"

namespace snow::test {
namespace {

/// Notes, in one frame, each phase of the frame that reaches it: its first-frame step, a trigger contact, a click,
/// its per-frame step, a scheduled call, a sequence waking from a wait, and the same sequence at the end of the
/// frame, with whether the tweens and the deferred destroys had run by then.
class FrameOrderProbe final : public Behaviour {
    SNOW_COMPONENT(FrameOrderProbe)
public:
    // Static, so the test can read the notes without finding the component. The list outlives the
    // scene, so a test must clear it first.
    static std::vector<std::string>& Notes() {
        static std::vector<std::string> notes;
        return notes;
    }
    void reflect(Reflector& r) override {
        Behaviour::reflect(r);
        // The scene JSON refers to victim and Clicked by these strings, and ScheduleCall to
        // Called, so a rename has to be made in both places.
        r.field("victim", victim);
        r.handler("Clicked", &FrameOrderProbe::Clicked);
        r.handler("Called", &FrameOrderProbe::Called);
    }
    void OnCreate() override {
        // The call, the sequence's wait and the destroy are all requested here with zero delay, so
        // the order in which they take effect comes from the engine's phases and not from their
        // times.
        ScheduleCall("Called", 0.0f);
        StartSequence(Run());
        Engine::Get().GetScene().DestroyAfter(victim.Get(), 0.0f);
    }
    void OnFirstFrame() override { Notes().emplace_back("first"); }
    void OnContact(BoxTrigger& /*other*/) override { Notes().emplace_back("contact"); }
    void OnFrame() override { Notes().emplace_back("frame"); }
    void Clicked() { Notes().emplace_back("click"); }
    void Called() { Notes().emplace_back("call"); }

    ObjectRef victim;

private:
    [[nodiscard]] std::string State() const {
        // Needs a PositionTween on the same object; the result is used without a null check.
        auto* tween = Object().GetComponent<PositionTween>();
        return std::string(tween->Progress() > 0.0f ? "tween moved" : "tween still") +
               (victim.Get() ? ", victim alive" : ", victim gone");
    }
    TimedSequence Run() {
        co_await WaitSeconds{0.0f};
        Notes().push_back("sequence: " + State());
        co_await EndOfFrame{};
        Notes().push_back("end of frame: " + State());
    }
};

TEST(FrameOrder, PhasesRunInTheDocumentedOrder) {
    // Registered before the load, because the scene names the component by its type.
    ComponentRegistry::Get().Register<FrameOrderProbe>();
    FrameOrderProbe::Notes().clear();
    HeadlessScene s;
    // Tapped before the only step, so the click falls in the same frame as the other phases. Probe
    // and Other are given no position, so their boxes overlap and the contact comes in that frame
    // too.
    s.Tap({0.0f, 0.0f});
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "Victim"},
        {"name": "Other", "size": [50, 50], "components": [{"type": "BoxTrigger"}]},
        {"name": "Probe", "size": [100, 100], "components": [
            {"type": "Image"},
            {"type": "Button", "onClick": [{"target": ".", "handler": "Clicked"}]},
            {"type": "BoxTrigger"},
            {"type": "PositionTween", "to": [10, 0, 0], "playOnEnable": true},
            {"type": "FrameOrderProbe", "victim": "Victim"}
        ]}
    ]})"));
    s.Step();
    EXPECT_EQ(FrameOrderProbe::Notes(), (std::vector<std::string>{
                                            "first",
                                            "contact",
                                            "click",
                                            "frame",
                                            "call",
                                            "sequence: tween still, victim alive",
                                            "end of frame: tween moved, victim alive",
                                        }));
    // The victim was still alive in the end-of-frame note, so the deferred destroy runs after that
    // note and before Step returns.
    EXPECT_EQ(s.Find("Victim"), nullptr);
}

TEST(FrameOrder, AStepLongerThanTheLimitCountsAsTheLimit) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": []})"));
    s.Step(1, 5.0f);
    // One step of 5 s moves the clock by maxFrameStep only, and the rest of the time is dropped.
    EXPECT_FLOAT_EQ(static_cast<float>(s.GetEngine().GetClock().unscaledNow), s.GetEngine().Config().maxFrameStep);
}

/// Time scale 0 holds everything that runs on scaled time and nothing that runs on real time.
TEST(TimeScale, ZeroHoldsAllButRealTimeTweens) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "R", "components": [{"type": "StepRecorder"}]},
        {"name": "Scaled", "components": [{"type": "PositionTween", "to": [100, 0, 0], "useScaledTime": true}]},
        {"name": "Real", "components": [{"type": "PositionTween", "to": [100, 0, 0]}]}
    ]})"));
    auto* r = s.Get<StepRecorder>("R");
    auto* scaled = s.Get<PositionTween>("Scaled");
    auto* real = s.Get<PositionTween>("Real");
    // Gets the create, enable and first-frame steps done while time still runs normally.
    s.Step();
    Time::SetScale(0.0f);
    r->ScheduleCall("Ping", 0.1f);
    r->StartSequence(r->Ticks(0.1f, 1));
    scaled->PlayForward();
    real->PlayForward();
    s.RunSeconds(0.5);

    // seq:start is there because the sequence runs up to its first wait without needing scaled
    // time to pass; seq:1 and Ping both wait for 0.1 s that never comes.
    EXPECT_EQ(StepRecorder::StepsOf("R"), (std::vector<std::string>{"create", "enable", "first", "seq:start"}));
    EXPECT_TRUE(r->IsCallPending("Ping"));
    EXPECT_EQ(scaled->Progress(), 0.0f);
    EXPECT_NEAR(real->Progress(), 0.5f, 0.02f);
    EXPECT_NEAR(s.Find("Real")->LocalPosition().x, 50.0f, 2.0f);

    Time::SetScale(1.0f);
    s.RunSeconds(0.2);
    EXPECT_EQ(StepRecorder::StepsOf("R"),
              (std::vector<std::string>{"create", "enable", "first", "seq:start", "Ping", "seq:1"}));
    // The held half second is not made up: only the 0.2 s since the scale went back to 1 count,
    // enough for both 0.1 s waits.
    EXPECT_NEAR(scaled->Progress(), 0.2f, 0.02f);
}

// Zero holds a scaled cross fade but not one that ignores it.
TEST(TimeScale, ZeroHoldsOnlyAScaledFade) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "Scaled", "components": [{"type": "Image"}]},
        {"name": "Real", "components": [{"type": "Image"}]}
    ]})"));
    auto* scaled = s.Get<Image>("Scaled");
    auto* real = s.Get<Image>("Real");
    Time::SetScale(0.0f);
    scaled->CrossFadeAlpha(0.0f, 1.0f, false);
    real->CrossFadeAlpha(0.0f, 1.0f, true);
    s.RunSeconds(0.5);
    EXPECT_EQ(scaled->FadeAlpha(), 1.0f);
    EXPECT_NEAR(real->FadeAlpha(), 0.5f, 0.02f);
    Time::SetScale(1.0f);
    s.RunSeconds(0.5);
    EXPECT_NEAR(scaled->FadeAlpha(), 0.5f, 0.02f);
    // The scaled fade has now had 0.5 + 0.6 = 1.1 s of its one second, so it has ended and the
    // alpha is exactly 0.
    s.RunSeconds(0.6);
    EXPECT_EQ(scaled->FadeAlpha(), 0.0f);
    EXPECT_EQ(real->FadeAlpha(), 0.0f);
    EXPECT_FALSE(scaled->IsFading());
}

TEST(TimeScale, ScalesTheScaledClockAndNeverGoesBelowZero) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": []})"));
    Time::SetScale(0.5f);
    s.RunSeconds(1.0);
    EXPECT_NEAR(s.ScaledNow(), 0.5, 1e-6);
    // A negative scale is stored as 0, so the next second adds nothing to the 0.5 s that one
    // second at half speed gave.
    Time::SetScale(-2.0f);
    EXPECT_EQ(Time::Scale(), 0.0f);
    s.RunSeconds(1.0);
    EXPECT_NEAR(s.ScaledNow(), 0.5, 1e-6);
}

} // namespace
} // namespace snow::test
