#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace snow {

/// How much of a frame may go to work done between frames, measured on a clock of the owner's choosing (tests
/// give one they move by hand).
class FrameBudget {
public:
    using Clock = std::function<double()>; ///< milliseconds from any fixed origin

    explicit FrameBudget(double ms, Clock clock = SteadyMs);
    /// Begins a frame's budget now.
    void Start();
    /// Whether the frame that began at the last Start has time left.
    [[nodiscard]] bool Left() const;
    [[nodiscard]] double Ms() const { return m_ms; }
    /// Gives each frame from the next Start on `ms` instead, on the same clock.
    void SetMs(double ms) { m_ms = ms; }
    /// The steady clock in milliseconds.
    static double SteadyMs();

private:
    double m_ms;
    Clock m_clock;
    double m_start = 0.0;
};

/// Jobs run away from the frame: on worker threads where the platform has them, and where it has none (the
/// browser build: a page without shared memory has one thread) on the game's own thread between frames, one
/// after another for as long as a frame's budget lasts. The jobs are the same either way; only who runs them
/// differs. A job may be done in steps: it returns whether it is through, and one that is not is called again
/// (on one thread: in the next frame, when the budget is spent), so that no single call need be long.
class WorkQueue {
public:
    /// Whether this build can start threads.
    static constexpr bool kPlatformThreads =
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        false;
#else
        true;
#endif

    explicit WorkQueue(bool threads = kPlatformThreads) : m_threaded(threads) {}
    ~WorkQueue() {
        Stop();
    }
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    using Job = std::function<bool()>; ///< true: through

    /// Queues a job, first in, first run. With threads, on up to `workers` of them (started as needed, kept).
    void Post(Job job, size_t workers = 1);
    /// Queues a job ahead of all others (what a frame waits for). With threads, like Post.
    void PostFront(Job job, size_t workers = 1);
    /// Without threads: runs queued jobs in order while the budget has time left (a budget begun just before runs
    /// at least one, so that work always moves on). With threads the workers have them already: nothing.
    void RunWithin(const FrameBudget& budget);
    /// Without threads: runs every queued job now. With threads: nothing (the owner waits for its results itself).
    void RunAll();
    /// Drops the jobs not started and waits for the running ones.
    void Stop();

    [[nodiscard]] bool Threaded() const {
        return m_threaded;
    }
    /// Runs the jobs on threads or not from now on; call while none is queued or running (after Stop).
    void SetThreaded(bool threads) {
        m_threaded = threads;
    }
    /// Jobs queued and not yet started.
    [[nodiscard]] size_t Queued();

private:
    void WorkerLoop();
    void Add(Job job, bool front, size_t workers);
    /// Runs one step of the first job; false when there was none.
    bool StepFirst();

    bool m_threaded;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::vector<std::thread> m_workers;
    bool m_stop = false;
};

} // namespace snow
