/*
 * Runs saves on one worker thread, with numbers to follow them by. Submit swaps the bytes in under
 * the mutex and wakes the worker, which swaps them out, writes with the mutex released, then
 * publishes the number and the error to those waiting.
 */
#include "platform/storage/background_writer.h"

#include <cerrno>
#include <utility>

namespace snow {

// The thread starts here, so m_thread must stay the last member: Run uses the others at once.
BackgroundWriter::BackgroundWriter(AtomicFile& file) : m_file(file), m_thread([this] { Run(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

uint64_t BackgroundWriter::Submit(std::string& bytes) {
    uint64_t number = 0;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        std::swap(m_pending, bytes);
        number = ++m_submitted;
    }
    m_wake.notify_one();
    return number;
}

int BackgroundWriter::WaitFor(uint64_t number) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] { return m_written >= number; });
    return m_error;
}

std::optional<int> BackgroundWriter::TakeResult() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_unreported) {
        return std::nullopt;
    }
    m_unreported = false;
    return m_error;
}

std::optional<int> BackgroundWriter::Finish() {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [&] { return m_written >= m_submitted; });
    }
    return TakeResult();
}

void BackgroundWriter::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] { return m_stop || m_begun < m_submitted; });
        // Checked after the wait, so a stop with a save still pending writes that save first.
        if (m_begun == m_submitted) {
            return; // stopping, and everything handed over is written
        }
        std::swap(m_pending, m_writing);
        // If saves 4 and 5 arrive while 3 is being written, only 5 is written; m_written then
        // becomes 5, which also releases WaitFor(4).
        const uint64_t number = m_submitted;
        m_begun = number;
        lock.unlock();
        const bool ok = m_file.Begin() && m_file.Write(m_writing) && m_file.Commit();
        const int error = ok ? 0 : m_file.Error() != 0 ? m_file.Error() : EIO;
        lock.lock();
        m_written = number;
        m_error = error;
        m_unreported = true;
        m_done.notify_all();
    }
}

} // namespace snow
