#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/storage/atomic_file.h"

namespace snow {

/// Replaces one file from a thread of its own, so that the sync to disk (a second under a busy disk) never holds up
/// the caller's frame. Each save is the whole file, so a save that has not begun when a later one comes is replaced by
/// it: the file only ever moves on to a later save, in the order they were made. The buffers circulate, so after the
/// first few saves nothing is allocated.
class BackgroundWriter {
public:
    /// Starts the worker, which alone uses `file` while this lives.
    explicit BackgroundWriter(AtomicFile& file);
    /// Writes whatever was handed over and not yet written, then ends the worker.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    /// Hands over a save's bytes (`bytes` gets back a spare buffer, to be cleared and filled next time) and returns
    /// the save's number.
    uint64_t Submit(std::string& bytes);
    /// Waits until save `number`, or a later one that replaced it, is on disk or has failed: the errno of that write
    /// (`AtomicFile::Error`), 0 when it landed.
    int WaitFor(uint64_t number);
    /// The result of the last write finished since the last call, if one has.
    std::optional<int> TakeResult();
    /// Waits until everything handed over is written; then the result of the last write, if not yet taken.
    std::optional<int> Finish();

private:
    void Run();

    AtomicFile& m_file;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::string m_pending; ///< the latest save handed over and not yet begun
    std::string m_writing; ///< the worker's, outside the lock
    uint64_t m_submitted = 0;
    uint64_t m_begun = 0;
    uint64_t m_written = 0;
    int m_error = 0;
    bool m_unreported = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace snow
