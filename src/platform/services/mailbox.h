#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace snow {

/// Where platform providers (ads, sharing) leave what they have to tell the game. Everything posted runs on the
/// main thread at one fixed point of the frame, never inside the call that posted it, and on unscaled time, so a
/// paused game still sees its ads close and headless runs see every event at the same frame.
class Mailbox {
public:
    /// `unscaledNow` is the engine's clock, read whenever a delay is turned into a due time.
    explicit Mailbox(const double& unscaledNow) : m_now(unscaledNow) {
        m_entries.reserve(32);
        m_due.reserve(32);
    }

    /// Runs `fn` at the first delivery at least `seconds` of unscaled time from now (0: this frame's delivery when
    /// it is still to come, else the next one).
    void Post(double seconds, std::function<void()> fn);
    /// Runs what is due, in the order of due time, then of posting. What a delivered call posts waits for the next
    /// delivery even when it is due at once.
    void Deliver();
    void Clear() { m_entries.clear(); }
    [[nodiscard]] size_t Pending() const { return m_entries.size(); }

private:
    struct Entry {
        double due;
        uint64_t seq;
        std::function<void()> fn;
    };
    const double& m_now;
    std::vector<Entry> m_entries;
    std::vector<Entry> m_due;
    uint64_t m_seq = 0;
};

} // namespace snow
