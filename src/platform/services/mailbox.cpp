#include "platform/services/mailbox.h"

#include <algorithm>

namespace snow {

namespace {
// Due times are sums of frame steps; a delay of exactly N frames must not slip by one through rounding.
constexpr double kDueSlack = 1e-9;
} // namespace

void Mailbox::Post(double seconds, std::function<void()> fn) {
    m_entries.push_back({m_now + std::max(seconds, 0.0), m_seq++, std::move(fn)});
}

void Mailbox::Deliver() {
    if (m_entries.empty()) {
        return;
    }
    const uint64_t postedBefore = m_seq;
    const double now = m_now + kDueSlack;
    auto due = [&](const Entry& e) { return e.due <= now && e.seq < postedBefore; };
    if (std::none_of(m_entries.begin(), m_entries.end(), due)) {
        return; // the usual frame while something waits: nothing moves, nothing is allocated
    }
    // Split by hand, keeping both sides in order: std::stable_partition may take a buffer from the heap.
    m_due.clear();
    size_t kept = 0;
    for (Entry& e : m_entries) {
        if (due(e)) {
            m_due.push_back(std::move(e));
        } else {
            m_entries[kept++] = std::move(e);
        }
    }
    m_entries.resize(kept);
    std::sort(m_due.begin(), m_due.end(),
              [](const Entry& a, const Entry& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (Entry& e : m_due) {
        e.fn();
    }
    m_due.clear();
}

} // namespace snow
