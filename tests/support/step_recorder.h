#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace snow::test {

/// A behaviour that writes "label:step" into one shared list for every step the engine runs on it, so that a
/// single comparison checks a whole sequence of steps across several objects. The label is the object's name
/// unless the scene sets `label`.
class StepRecorder final : public Behaviour {
    SNOW_COMPONENT(StepRecorder)
public:
    /// Every step recorded since the current engine was made (each new engine starts an empty list).
    static std::vector<std::string>& Steps();
    /// The steps of one label, without the "label:" prefix.
    [[nodiscard]] static std::vector<std::string> StepsOf(std::string_view label);
    /// How many times "label:step" was recorded.
    [[nodiscard]] static int Occurrences(std::string_view labelAndStep);
    static void Register();

    void reflect(Reflector& r) override;
    void OnCreate() override { Record("create"); }
    void OnEnable() override { Record("enable"); }
    void OnDisable() override { Record("disable"); }
    void OnFirstFrame() override { Record("first"); }
    void OnFrame() override;
    void OnContact(BoxTrigger& other) override;
    void OnDestroyed() override { Record("destroy"); }

    // Handlers for buttons and scheduled calls.
    void Ping() { Record("Ping"); }
    void Pong() { Record("Pong"); }
    void Count(int32_t n) { Record("Count(" + std::to_string(n) + ")"); }
    /// Schedules Ping with no delay from inside a scheduled call or a click.
    void Chain();

    /// A sequence that records "seq:start", then "seq:N" after each of `waits` waits of `seconds` scaled seconds.
    TimedSequence Ticks(float seconds, int waits);

    void Record(std::string_view step);
    [[nodiscard]] std::string Label() const;

    std::string label;
    bool recordFrames = false; ///< per-frame steps flood the list, so they are recorded only on request
    ObjectRef target;
    Ref<StepRecorder> peer;
};

} // namespace snow::test
