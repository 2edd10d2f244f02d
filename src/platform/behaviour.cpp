/*
 * Turns a behaviour on or off and hands its delayed calls and sequences to the engine's scheduler
 * and sequence store, keyed by the behaviour itself. Both are timed from the engine clock's now.
 * ScheduleCall does not look at whether the object is active, while StartSequence does.
 */
#include "platform/behaviour.h"

#include <string>

#include "platform/engine.h"
#include "platform/field_util.h"
#include "platform/log.h"
#include "platform/scene_object.h"

namespace snow {

void Behaviour::SetEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    // The new value is already stored, so on an inactive object only the flag changes.
    if (IsDestroyed() || !Object().ActiveInHierarchy()) {
        return;
    }
    if (enabled) {
        Engine::Get().OnActivated(*this);
    } else if (m_enableNotified) {
        // Cleared before the call, so that an OnDisable which toggles the behaviour again does not
        // meet the old flag and run twice.
        m_enableNotified = false;
        OnDisable();
    }
}

void Behaviour::ScheduleCall(std::string_view handler, float seconds) {
    const HandlerInfo* h = FindHandler(*this, handler);
    if (!h) {
        Log::Error("ScheduleCall: " + std::string(TypeName()) + " has no handler '" + std::string(handler) + "'");
        return;
    }
    Engine& e = Engine::Get();
    // The due time is absolute: 0.5 seconds asked for at now = 12.0 gives 12.5.
    e.GetScheduler().Schedule(*this, *h, e.GetClock().now + static_cast<double>(seconds));
}

void Behaviour::CancelCall(std::string_view handler) { Engine::Get().GetScheduler().Cancel(*this, handler); }

void Behaviour::CancelAllCalls() { Engine::Get().GetScheduler().CancelAll(*this); }

bool Behaviour::IsCallPending(std::string_view handler) const {
    return Engine::Get().GetScheduler().IsPending(*this, handler);
}

void Behaviour::StartSequence(TimedSequence sequence) {
    if (IsDestroyed() || !Object().ActiveInHierarchy()) {
        // A sequence cannot run on an inactive object: it is dropped, as it would be stopped at once.
        return;
    }
    Engine& e = Engine::Get();
    e.GetSequences().Start(this, std::move(sequence), e.GetClock().now);
}

void Behaviour::StopAllSequences() { Engine::Get().GetSequences().StopAll(this); }

size_t Behaviour::RunningSequences() const { return Engine::Get().GetSequences().RunningCount(this); }

} // namespace snow
