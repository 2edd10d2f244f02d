/*
 * Keeps an unsorted list of delayed handler calls and runs those whose time has come. Scheduling
 * appends an entry, cancelling and querying scan the list by target, and RunDue takes entries out
 * one at a time and invokes them. A rising order number, given at scheduling, breaks ties and
 * bounds each pass.
 */
#include "platform/scheduler.h"

#include <algorithm>

#include "platform/behaviour.h"
#include "platform/scene_object.h"

namespace snow {

bool Scheduler::Matches(const Call& c, const Behaviour& target) {
    return c.target.ObjectIdValue() == target.Object().Id() && c.target.Slot() == target.Slot();
}

void Scheduler::Schedule(Behaviour& target, const HandlerInfo& handler, double due, HandlerArg arg) {
    Call call;
    call.target.SetFrom(&target);
    // Only the address is kept, so the HandlerInfo must outlive the entry.
    call.handler = &handler;
    call.due = due;
    call.order = m_nextOrder++;
    call.arg = arg;
    // Duplicates are not merged: a handler scheduled twice runs twice, and one Cancel removes
    // both.
    m_calls.push_back(call);
}

void Scheduler::Cancel(const Behaviour& target, std::string_view handlerName) {
    std::erase_if(m_calls, [&](const Call& c) { return Matches(c, target) && c.handler->name == handlerName; });
}

void Scheduler::CancelAll(const Behaviour& target) {
    std::erase_if(m_calls, [&](const Call& c) { return Matches(c, target); });
}

bool Scheduler::IsPending(const Behaviour& target, std::string_view handlerName) const {
    return std::any_of(m_calls.begin(), m_calls.end(),
                       [&](const Call& c) { return Matches(c, target) && c.handler->name == handlerName; });
}

size_t Scheduler::PendingCount(const Behaviour* target) const {
    return static_cast<size_t>(std::count_if(m_calls.begin(), m_calls.end(), [&](const Call& c) {
        return target == nullptr || Matches(c, *target);
    }));
}

void Scheduler::RunDue(double now) {
    // Entries added during the pass get this order or higher, so a handler that reschedules itself
    // with no delay cannot keep the loop going.
    const uint64_t passLimit = m_nextOrder;
    for (;;) {
        // Pick the earliest due call; ties go to the one scheduled first. Handlers may schedule and cancel, so
        // the list is searched afresh after each call instead of being iterated.
        size_t best = m_calls.size();
        for (size_t i = 0; i < m_calls.size(); ++i) {
            const Call& c = m_calls[i];
            if (c.order >= passLimit || c.due > now + 1e-9) {
                continue;
            }
            if (best == m_calls.size() || c.due < m_calls[best].due ||
                (c.due == m_calls[best].due && c.order < m_calls[best].order)) {
                best = i;
            }
        }
        if (best == m_calls.size()) {
            return;
        }
        // Copied and erased before the call, because the handler may reallocate or shrink m_calls;
        // it also no longer sees this entry as pending.
        Call call = m_calls[best];
        m_calls.erase(m_calls.begin() + static_cast<std::ptrdiff_t>(best));
        if (Component* c = call.target.GetComponent()) {
            call.handler->invoke(c, *call.handler, call.arg);
        }
    }
}

} // namespace snow
