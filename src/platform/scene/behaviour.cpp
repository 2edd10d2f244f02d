/*
 * Forwards a behaviour's scheduled calls and timed sequences to the current scene host, and turns
 * changes of its enabled switch into activation steps. Each request carries the behaviour itself,
 * which tells the host whose calls or sequences are meant. A scene host must be current before
 * calls or sequences are used.
 */
#include "platform/scene/behaviour.h"

#include <string>

#include "platform/diagnostics/log.h"
#include "platform/scene/field_util.h"
#include "platform/scene/scene_host.h"
#include "platform/scene/scene_object.h"

namespace snow {

void Behaviour::SetEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    // Stored before the activity test, so a change made on an inactive object is remembered
    // although no step runs.
    m_enabled = enabled;
    if (IsDestroyed() || !Object().ActiveInHierarchy()) {
        return;
    }
    if (enabled) {
        SceneHost::Current()->OnActivated(*this);
    } else if (m_enableNotified) {
        // Cleared before the step, so code reached from OnDisable already finds it down.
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
    SceneHost& host = *SceneHost::Current();
    // The due time is absolute: at clock time 12, a delay of 1.5 falls due at 13.5.
    host.ScheduleCall(*this, *h, host.GetClock().now + static_cast<double>(seconds));
}

void Behaviour::CancelCall(std::string_view handler) { SceneHost::Current()->CancelCall(*this, handler); }

void Behaviour::CancelAllCalls() { SceneHost::Current()->CancelAllCalls(*this); }

bool Behaviour::IsCallPending(std::string_view handler) const {
    return SceneHost::Current()->IsCallPending(*this, handler);
}

void Behaviour::StartSequence(TimedSequence sequence) {
    if (IsDestroyed() || !Object().ActiveInHierarchy()) {
        // A sequence cannot run on an inactive object: it is dropped, as it would be stopped at once.
        return;
    }
    SceneHost& host = *SceneHost::Current();
    host.StartSequence(*this, std::move(sequence), host.GetClock().now);
}

void Behaviour::StopAllSequences() { SceneHost::Current()->StopAllSequences(*this); }

size_t Behaviour::RunningSequences() const { return SceneHost::Current()->RunningSequences(*this); }

} // namespace snow
