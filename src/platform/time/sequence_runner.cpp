/*
 * Owns the coroutine frames of running sequences and resumes each when its wait ends. Start runs
 * the first step at once; RunDue and RunEndOfFrame resume the later ones. Finished or stopped
 * sequences are only marked, and Sweep destroys them once m_depth is back to 0, so indices and
 * frames stay valid while steps run. Frame memory comes from free lists shared without a lock, so
 * all of this belongs on one thread.
 */
#include "platform/time/sequence_runner.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <new>

#include "platform/diagnostics/log.h"

namespace snow {

namespace {

// Coroutine frames are small and short-lived: a few size classes of free lists serve them without touching the heap
// once each class has been used.
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 32;

struct FreeNode {
    FreeNode* next;
};

std::array<FreeNode*, kClasses>& FreeLists() {
    static std::array<FreeNode*, kClasses> lists{};
    return lists;
}

// Rounds up to whole 64-byte classes: 65 bytes give class 2. Class 31, up to 1984 bytes, is the
// largest kept in a list.
std::size_t ClassOf(std::size_t size) { return (size + kClassBytes - 1) / kClassBytes; }

} // namespace

void* TimedSequence::promise_type::operator new(std::size_t size) {
    std::size_t cls = ClassOf(size);
    if (cls >= kClasses) {
        return ::operator new(size);
    }
    auto& lists = FreeLists();
    if (FreeNode* node = lists[cls]) {
        lists[cls] = node->next;
        return node;
    }
    // The full class size is allocated, so that any later frame of the class fits the block.
    return ::operator new(cls * kClassBytes);
}

void TimedSequence::promise_type::operator delete(void* p, std::size_t size) noexcept {
    std::size_t cls = ClassOf(size);
    if (cls >= kClasses) {
        ::operator delete(p);
        return;
    }
    // The link is written into the freed block itself, which stays in its list for reuse.
    auto* node = static_cast<FreeNode*>(p);
    node->next = FreeLists()[cls];
    FreeLists()[cls] = node;
}

void TimedSequence::promise_type::unhandled_exception() noexcept {
    Log::Error("TimedSequence: a step threw an exception");
    std::terminate();
}

SequenceRunner::SequenceRunner() { m_running.reserve(64); }

SequenceRunner::~SequenceRunner() { StopEverything(); }

void SequenceRunner::Start(Behaviour* owner, TimedSequence sequence, double now) {
    TimedSequence::Handle h = sequence.Release();
    if (!h) {
        return;
    }
    h.promise().lastWake = now;
    // Listed before its first step, so that a StopAll from inside that step finds it.
    m_running.push_back({h, owner});
    Resume(m_running.size() - 1, now);
    Sweep();
}

void SequenceRunner::Resume(size_t index, double wakeTime) {
    // The handle is copied because the step may start another sequence and reallocate m_running; p
    // stays valid, as the promise lives in the frame.
    TimedSequence::Handle h = m_running[index].handle;
    auto& p = h.promise();
    p.wait = TimedSequence::promise_type::Wait::None;
    p.lastWake = wakeTime;
    ++m_depth;
    h.resume();
    --m_depth;
    if (h.done()) {
        h.promise().stopped = true;
        m_needsSweep = true;
    }
}

// A null owner matches only sequences started without one, whereas RunningCount takes null to mean
// all.
void SequenceRunner::StopAll(const Behaviour* owner) {
    for (auto& r : m_running) {
        if (r.owner == owner && !r.handle.promise().stopped) {
            r.handle.promise().stopped = true;
            m_needsSweep = true;
        }
    }
    Sweep();
}

void SequenceRunner::StopEverything() {
    for (auto& r : m_running) {
        r.handle.promise().stopped = true;
    }
    m_needsSweep = true;
    Sweep();
}

void SequenceRunner::RunDue(double now) {
    // Sequences started during this pass wait for the next one: only those present now are looked at.
    size_t count = m_running.size();
    for (size_t i = 0; i < count && i < m_running.size(); ++i) {
        auto& p = m_running[i].handle.promise();
        if (!p.stopped && p.wait == TimedSequence::promise_type::Wait::Seconds && now + 1e-9 >= p.due) {
            // Passing the due time instead of now keeps frame lateness out of lastWake: due at 1.0
            // and resumed at 1.016, it records 1.0.
            Resume(i, p.due);
        }
    }
    Sweep();
}

void SequenceRunner::RunEndOfFrame(double now) {
    size_t count = m_running.size();
    for (size_t i = 0; i < count && i < m_running.size(); ++i) {
        auto& p = m_running[i].handle.promise();
        if (!p.stopped && p.wait == TimedSequence::promise_type::Wait::EndOfFrame) {
            Resume(i, now);
        }
    }
    Sweep();
}

size_t SequenceRunner::RunningCount(const Behaviour* owner) const {
    return static_cast<size_t>(std::count_if(m_running.begin(), m_running.end(), [&](const Running& r) {
        return !r.handle.promise().stopped && (owner == nullptr || r.owner == owner);
    }));
}

void SequenceRunner::Sweep() {
    if (m_depth > 0 || !m_needsSweep) {
        return;
    }
    m_needsSweep = false;
    size_t out = 0;
    // Survivors move down over the gaps in their old order, which is the order they are resumed
    // in.
    for (size_t i = 0; i < m_running.size(); ++i) {
        if (m_running[i].handle.promise().stopped) {
            m_running[i].handle.destroy();
        } else {
            m_running[out++] = m_running[i];
        }
    }
    m_running.resize(out);
}

} // namespace snow
