/*
 * Runs queued jobs either on worker threads or in steps on the caller's thread, and measures how
 * much of a frame such steps may use. Both ways share one deque guarded by m_mutex: posting fills
 * it, and then either WorkerLoop or StepFirst takes from its front. Stop empties the queue and
 * joins the workers, after which posting may begin again.
 */
#include "platform/time/work_queue.h"

#include <chrono>
#include <utility>

namespace snow {

FrameBudget::FrameBudget(double ms, Clock clock) : m_ms(ms), m_clock(std::move(clock)) {
    Start();
}

void FrameBudget::Start() {
    m_start = m_clock();
}

bool FrameBudget::Left() const {
    return m_clock() - m_start < m_ms;
}

double FrameBudget::SteadyMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void WorkQueue::Post(Job job, size_t workers) {
    Add(std::move(job), false, workers);
}

void WorkQueue::PostFront(Job job, size_t workers) {
    Add(std::move(job), true, workers);
}

void WorkQueue::Add(Job job, bool front, size_t workers) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stop leaves this flag set, and a worker started below would return at once if it still
        // were.
        m_stop = false;
        if (front) {
            m_jobs.push_front(std::move(job));
        } else {
            m_jobs.push_back(std::move(job));
        }
    }
    if (!m_threaded) {
        return;
    }
    // Threads are added up to the largest count asked for so far and stay until Stop. m_workers is
    // not covered by the mutex, so posting and stopping must not overlap.
    while (m_workers.size() < workers) {
        m_workers.emplace_back([this] { WorkerLoop(); });
    }
    m_wake.notify_one();
}

bool WorkQueue::StepFirst() {
    // Only the game's thread runs jobs here: one that is not through goes back to the front, to go on next.
    Job job;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_jobs.empty()) {
            return false;
        }
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
    }
    // The job runs with the mutex released, so it may post further jobs itself. An unfinished one
    // goes back ahead of anything posted to the front meanwhile.
    if (!job()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_front(std::move(job));
    }
    return true;
}

void WorkQueue::RunWithin(const FrameBudget& budget) {
    if (m_threaded) {
        return;
    }
    // The budget is checked between steps, never within one: with 4 ms and steps of 3 ms, the
    // second starts at 3 and ends at 6.
    while (budget.Left() && StepFirst()) {
    }
}

void WorkQueue::RunAll() {
    if (m_threaded) {
        return;
    }
    while (StepFirst()) {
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
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        // A worker repeats the steps back to back, so Stop waits for the whole job, not just its
        // current step.
        while (!job()) {
        }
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
    // Joined with the mutex released, since a waking worker must take it to see m_stop.
    for (std::thread& t : m_workers) {
        t.join();
    }
    m_workers.clear();
}

} // namespace snow
