#pragma once

#include <cstddef>
#include <functional>

namespace snow {

/// Bounds what a C decoder inside SDL's libraries may take. Every allocation SDL and its libraries make passes
/// through SDL's memory functions; while `Run` is under way on a thread, that thread's allocations are kept account
/// of, and the first one that would take the decoder past its budget, or that comes once `givenUp` says so, ends
/// the decode there: everything it still held is freed and `Run` returns null. The decoders cannot be trusted to
/// survive a failed allocation, so they are never handed one.
class AllocationLedger {
public:
    enum class Stop { kNone, kOverBudget, kAbandoned };

    /// `givenUp` (may be empty) is asked at every allocation; it must neither allocate through SDL nor block.
    AllocationLedger(size_t budgetBytes, std::function<bool()> givenUp);
    AllocationLedger(const AllocationLedger&) = delete;
    AllocationLedger& operator=(const AllocationLedger&) = delete;
    ~AllocationLedger();

    /// `decode(arg)` with this thread's allocations on the ledger; what it returns is the caller's, outside any
    /// account. A stop unwinds `decode` without running its clean-up, so it must not be stopped while it holds a
    /// lock: let whatever SDL sets up once under a lock (a pixel format, the thread's error text) be set up by a
    /// run outside the ledger first.
    void* Run(void* (*decode)(void*), void* arg);
    [[nodiscard]] Stop Stopped() const;

    /// Puts the ledger's functions under SDL's memory functions; idempotent and safe at any time, because they
    /// hand every block to the functions that were there before.
    static void Install();

    struct Book;

private:
    Book* book_;
};

} // namespace snow
