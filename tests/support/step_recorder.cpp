/*
 * Collects the steps of every recorder in one static list, in the order they happen. The engine's
 * callbacks and the handlers all go through Record, which adds the label; StepsOf and Occurrences
 * then search that text. Register must run before a scene that names the component is loaded, and
 * it also hooks up the reset that empties the list.
 */
#include "support/step_recorder.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/physics/box_trigger.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

namespace snow::test {

namespace {
void ClearSteps() {
    StepRecorder::Steps().clear();
}
} // namespace

std::vector<std::string>& StepRecorder::Steps() {
    static std::vector<std::string> steps;
    return steps;
}

std::vector<std::string> StepRecorder::StepsOf(std::string_view label) {
    std::vector<std::string> out;
    // The colon is part of the prefix, so label "A" does not pick up the steps of "AB". Only the
    // first prefix is cut: "A:seq:1" gives "seq:1".
    const std::string prefix = std::string(label) + ":";
    for (const auto& s : Steps()) {
        if (s.rfind(prefix, 0) == 0) {
            out.push_back(s.substr(prefix.size()));
        }
    }
    return out;
}

int StepRecorder::Occurrences(std::string_view labelAndStep) {
    // Compares whole entries, so "A:seq" does not count "A:seq:1".
    return static_cast<int>(std::count(Steps().begin(), Steps().end(), labelAndStep));
}

void StepRecorder::Register() {
    ComponentRegistry::Get().Register<StepRecorder>();
    RegisterStaticReset(&ClearSteps);
}

void StepRecorder::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("label", label);
    r.field("recordFrames", recordFrames);
    r.field("target", target);
    r.field("peer", peer);
    r.handler("Ping", &StepRecorder::Ping);
    r.handler("Pong", &StepRecorder::Pong);
    r.handler("Count", &StepRecorder::Count);
    r.handler("Chain", &StepRecorder::Chain);
}

void StepRecorder::OnFrame() {
    if (recordFrames) {
        Record("frame");
    }
}

void StepRecorder::OnContact(BoxTrigger& other) {
    Record("contact:" + other.Object().Name());
}

void StepRecorder::Chain() {
    Record("Chain");
    // Ping is queued, not called, so "Chain" is recorded before "Ping".
    ScheduleCall("Ping", 0.0f);
}

TimedSequence StepRecorder::Ticks(float seconds, int waits) {
    Record("seq:start");
    for (int i = 1; i <= waits; ++i) {
        // Each wait starts when the one before has ended; with `waits` at zero only "seq:start" is
        // recorded.
        co_await WaitSeconds{seconds};
        Record("seq:" + std::to_string(i));
    }
}

void StepRecorder::Record(std::string_view step) {
    Steps().push_back(Label() + ":" + std::string(step));
}

std::string StepRecorder::Label() const {
    return label.empty() ? Object().Name() : label;
}

} // namespace snow::test
