#include "platform/mailbox.h"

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
    auto notDue = [&](const Entry& e) { return e.due > now || e.seq >= postedBefore; };
    auto split = std::stable_partition(m_entries.begin(), m_entries.end(), notDue);
    if (split == m_entries.end()) {
        return;
    }
    m_due.clear();
    std::move(split, m_entries.end(), std::back_inserter(m_due));
    m_entries.erase(split, m_entries.end());
    std::sort(m_due.begin(), m_due.end(),
              [](const Entry& a, const Entry& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (Entry& e : m_due) {
        e.fn();
    }
    m_due.clear();
}

} // namespace snow
