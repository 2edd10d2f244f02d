#pragma once

#include <cstddef>
#include <utility>

#include "platform/scene/coroutine_support.h"

namespace snow {

/// A resumable routine stepped by the engine once per frame: `co_await WaitSeconds{0.25f}` waits scaled time,
/// `co_await EndOfFrame{}` waits for the end of the frame. Started with Behaviour::StartSequence, its first step runs
/// inside that call; it stops for good when its behaviour's object is deactivated or destroyed, or on stop-all.
class TimedSequence {
public:
    struct promise_type {
        enum class Wait { None, Seconds, EndOfFrame };
        Wait wait = Wait::None;
        double due = 0.0;      ///< scaled time at which a Seconds wait ends
        double lastWake = 0.0; ///< waits count from the previous wake, so overshoot never adds up
        bool stopped = false;

        TimedSequence get_return_object() {
            return TimedSequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
        // Frames come from a pool, so starting a sequence in a steady frame allocates nothing once warmed up.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    TimedSequence() = default;
    explicit TimedSequence(Handle h) : m_handle(h) {}
    TimedSequence(TimedSequence&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    TimedSequence& operator=(TimedSequence&& o) noexcept {
        if (this != &o) {
            Reset();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    TimedSequence(const TimedSequence&) = delete;
    TimedSequence& operator=(const TimedSequence&) = delete;
    ~TimedSequence() { Reset(); }

    /// Hands the coroutine to the engine's runner.
    Handle Release() { return std::exchange(m_handle, {}); }
    [[nodiscard]] bool Valid() const { return static_cast<bool>(m_handle); }

private:
    void Reset() {
        if (m_handle) {
            m_handle.destroy();
            m_handle = {};
        }
    }
    Handle m_handle;
};

struct WaitSeconds {
    float seconds = 0.0f;
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = TimedSequence::promise_type::Wait::Seconds;
        p.due = p.lastWake + static_cast<double>(seconds);
    }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle h) const noexcept {
        h.promise().wait = TimedSequence::promise_type::Wait::EndOfFrame;
    }
    void await_resume() const noexcept {}
};

} // namespace snow
