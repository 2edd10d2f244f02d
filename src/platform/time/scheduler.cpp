/*
 * Keeps delayed handler calls in a heap and runs them when RunDue is given a time that reaches
 * them. Cancelling only marks an entry, and m_cancelled counts the marked ones still in the heap;
 * PendingCount and compaction need that count to be exact. Handlers may schedule or cancel from
 * inside a pass.
 */
#include "platform/time/scheduler.h"

#include <algorithm>

#include "platform/scene/behaviour.h"
#include "platform/scene/scene_object.h"

namespace snow {

bool Scheduler::Matches(const Call& c, const Behaviour& target) {
    return !c.cancelled && c.target.ObjectIdValue() == target.Object().Id() && c.target.Slot() == target.Slot();
}

void Scheduler::MarkCancelled(Call& c) {
    c.cancelled = true;
    ++m_cancelled;
}

// Acts once at least 64 entries are marked and they make up half the heap or more: 64 of 128
// compacts, 64 of 129 does not. Erasing breaks the heap order, so it is rebuilt; order numbers are
// unique, so the calls still run in the same sequence.
void Scheduler::CompactIfMostlyCancelled() {
    if (m_cancelled < 64 || m_cancelled * 2 < m_calls.size()) {
        return;
    }
    std::erase_if(m_calls, [](const Call& c) { return c.cancelled; });
    std::make_heap(m_calls.begin(), m_calls.end(), Later);
    m_cancelled = 0;
}

void Scheduler::Schedule(Behaviour& target, const HandlerInfo& handler, double due, HandlerArg arg) {
    Call call;
    call.target.SetFrom(&target);
    // Only the address is kept, so the HandlerInfo must outlive the call.
    call.handler = &handler;
    call.due = due;
    call.order = m_nextOrder++;
    call.arg = arg;
    call.cancelled = false;
    m_calls.push_back(call);
    std::push_heap(m_calls.begin(), m_calls.end(), Later);
}

void Scheduler::Cancel(const Behaviour& target, std::string_view handlerName) {
    for (Call& c : m_calls) {
        if (Matches(c, target) && c.handler->name == handlerName) {
            MarkCancelled(c);
        }
    }
    CompactIfMostlyCancelled();
}

void Scheduler::CancelAll(const Behaviour& target) {
    for (Call& c : m_calls) {
        if (Matches(c, target)) {
            MarkCancelled(c);
        }
    }
    CompactIfMostlyCancelled();
}

bool Scheduler::IsPending(const Behaviour& target, std::string_view handlerName) const {
    return std::any_of(m_calls.begin(), m_calls.end(),
                       [&](const Call& c) { return Matches(c, target) && c.handler->name == handlerName; });
}

size_t Scheduler::PendingCount(const Behaviour* target) const {
    if (target == nullptr) {
        // Calls whose behaviour is gone still count until they come due, unless cancelled.
        return m_calls.size() - m_cancelled;
    }
    return static_cast<size_t>(
        std::count_if(m_calls.begin(), m_calls.end(), [&](const Call& c) { return Matches(c, *target); }));
}

void Scheduler::RunDue(double now) {
    // Calls scheduled while this runs wait for the next pass. They are due no earlier than now and come after every
    // older call of the same time, so the pass may stop at the first one it meets.
    const uint64_t passLimit = m_nextOrder;
    while (!m_calls.empty()) {
        const Call& top = m_calls.front();
        if (top.due > now + 1e-9 || top.order >= passLimit) {
            return;
        }
        // The entry is copied out and removed before its handler runs, because the handler may
        // grow, compact or clear m_calls.
        std::pop_heap(m_calls.begin(), m_calls.end(), Later);
        Call call = m_calls.back();
        m_calls.pop_back();
        if (call.cancelled) {
            --m_cancelled;
            continue;
        }
        if (Component* c = call.target.GetComponent()) {
            call.handler->invoke(c, *call.handler, call.arg);
        }
    }
}

} // namespace snow
