/*
 * Takes posted jobs in first-in, first-out order, on worker threads or, when not threaded, on the
 * thread that calls RunOne, RunWithin or RunAll. The mutex guards the job list and the stop flag,
 * and is released while a job runs, so a job may post another.
 */
#include "platform/work_queue.h"

#include <chrono>
#include <utility>

namespace snow {

FrameBudget::FrameBudget(double ms, Clock clock) : m_ms(ms), m_clock(std::move(clock)) { Start(); }

void FrameBudget::Start() { m_start = m_clock(); }

bool FrameBudget::Left() const { return m_clock() - m_start < m_ms; }

double FrameBudget::SteadyMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void WorkQueue::Post(std::function<void()> job, size_t workers) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A post after Stop revives the queue; with the flag still set, new workers would exit at
        // once.
        m_stop = false;
        m_jobs.push_back(std::move(job));
    }
    if (!m_threaded) {
        return;
    }
    while (m_workers.size() < workers) {
        m_workers.emplace_back([this] { WorkerLoop(); });
    }
    m_wake.notify_one();
}

bool WorkQueue::RunOne() {
    std::function<void()> job;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_jobs.empty()) {
            return false;
        }
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
    }
    job();
    return true;
}

void WorkQueue::RunWithin(const FrameBudget& budget) {
    if (m_threaded) {
        return;
    }
    // The budget is checked only between jobs, so a job that has started may overrun it.
    while (budget.Left() && RunOne()) {
    }
}

void WorkQueue::RunAll() {
    if (m_threaded) {
        return;
    }
    while (RunOne()) {
    }
}

size_t WorkQueue::Queued() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_jobs.size();
}

void WorkQueue::WorkerLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
        if (m_stop) {
            return;
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

void WorkQueue::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    // Joined without the lock, because a worker needs the mutex to see the flag and leave; a job
    // already running finishes first.
    for (std::thread& t : m_workers) {
        t.join();
    }
    m_workers.clear();
}

} // namespace snow
