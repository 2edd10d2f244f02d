#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/scene/ref.h"
#include "platform/scene/reflect.h"

namespace snow {

class Behaviour;

/// Delayed calls of a behaviour's handler by name, on scaled time. Entries hold the target as an id, never a
/// pointer, and resolve it when due: a call whose behaviour was destroyed is dropped.
///
/// The pending calls form a binary heap on (due time, order of scheduling), so a due call costs a logarithm of the
/// pending count. Cancelling marks entries; marked entries are skipped when they come up, and the heap is compacted
/// when they make up most of it.
class Scheduler {
public:
    Scheduler() { m_calls.reserve(256); }

    void Schedule(Behaviour& target, const HandlerInfo& handler, double due, HandlerArg arg = {});
    void Cancel(const Behaviour& target, std::string_view handlerName);
    void CancelAll(const Behaviour& target);
    [[nodiscard]] bool IsPending(const Behaviour& target, std::string_view handlerName) const;
    [[nodiscard]] size_t PendingCount(const Behaviour* target = nullptr) const;
    /// Runs every call due at `now`, earliest first; calls scheduled while this runs wait for the next pass.
    void RunDue(double now);
    void Clear() {
        m_calls.clear();
        m_cancelled = 0;
    }

private:
    struct Call {
        ComponentRefBase target;
        const HandlerInfo* handler;
        double due;
        uint64_t order;
        HandlerArg arg;
        bool cancelled;
    };
    /// Heap order: the earliest due first; ties go to the call scheduled first.
    static bool Later(const Call& a, const Call& b) {
        return a.due != b.due ? a.due > b.due : a.order > b.order;
    }
    [[nodiscard]] static bool Matches(const Call& c, const Behaviour& target);
    void MarkCancelled(Call& c);
    void CompactIfMostlyCancelled();
    std::vector<Call> m_calls;
    size_t m_cancelled = 0;
    uint64_t m_nextOrder = 0;
};

} // namespace snow
