#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/reflect.h"
#include "platform/ref.h"

namespace snow {

class Behaviour;

/// Delayed calls of a behaviour's handler by name, on scaled time. Entries hold the target as an id, never a
/// pointer, and resolve it when due: a call whose behaviour was destroyed is dropped.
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
    void Clear() { m_calls.clear(); }

private:
    struct Call {
        ComponentRefBase target;
        const HandlerInfo* handler;
        double due;
        uint64_t order;
        HandlerArg arg;
    };
    [[nodiscard]] static bool Matches(const Call& c, const Behaviour& target);
    std::vector<Call> m_calls;
    uint64_t m_nextOrder = 0;
};

} // namespace snow
