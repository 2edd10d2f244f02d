#pragma once

#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/timed_sequence.h"

namespace snow {

class BoxTrigger;

/// The handlers of one component type, collected once from its `reflect`.
struct HandlerTable {
    std::vector<HandlerInfo> handlers;
    [[nodiscard]] const HandlerInfo* Find(std::string_view name) const;
};

/// The handler table of a component's dynamic type (built on first use, then shared).
const HandlerTable& HandlersOf(Component& component);

/// A component with steps the engine runs. Steps of a derived class replace the base's unless they call it.
///
/// Activation rules: the creation step runs once, the first time the object is active in the hierarchy; the enable
/// step each time the behaviour becomes active and enabled, the disable step each time it stops being so (when its
/// object is deactivated, that also stops its timed sequences; switching the behaviour off alone does not); the
/// first-frame step once, at the start of the first frame in which it is active and enabled, before its first
/// per-frame step; the destroy step when its object is destroyed, if it was created.
class Behaviour : public Component {
public:
    [[nodiscard]] Behaviour* AsBehaviour() final { return this; }
    /// Creation step.
    virtual void OnCreate() {}
    /// Enable step.
    virtual void OnEnable() {}
    /// Disable step.
    virtual void OnDisable() {}
    /// First-frame step.
    virtual void OnFirstFrame() {}
    /// Per-frame step.
    virtual void OnFrame() {}
    /// Trigger contact: another trigger shape started to touch one on this object.
    virtual void OnContact(BoxTrigger& /*other*/) {}
    /// Destroy step.
    virtual void OnDestroyed() {}
    /// Whether this kind of behaviour takes contact steps; shapes on objects without such a behaviour are only
    /// tested against shapes that have one.
    [[nodiscard]] virtual bool WantsContacts() const { return true; }

    void SetEnabled(bool enabled) override;

    /// Calls the handler of that name on this behaviour after `seconds` of scaled time. An unknown name logs one
    /// error and schedules nothing.
    void ScheduleCall(std::string_view handler, float seconds);
    void CancelCall(std::string_view handler);
    void CancelAllCalls();
    [[nodiscard]] bool IsCallPending(std::string_view handler) const;

    /// Runs the sequence's first step now; later steps run from the frame loop.
    void StartSequence(TimedSequence sequence);
    void StopAllSequences();
    [[nodiscard]] size_t RunningSequences() const;

    [[nodiscard]] bool HasStarted() const { return m_started; }
    [[nodiscard]] bool IsCreated() const { return m_created; }

private:
    friend class Engine;
    bool m_created = false;
    bool m_enableNotified = false;
    bool m_started = false;
    bool m_firstFrameQueued = false;
};

} // namespace snow
