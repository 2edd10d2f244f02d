#pragma once

#include <cstdint>

namespace snow::bench {

/// Every call of a global allocation function (any form of operator new) since the process started, on any thread.
/// Binaries that link the counter (the benchmarks, the tests) replace those functions; memory taken with malloc
/// directly is not seen.
[[nodiscard]] uint64_t AllocationCount();
/// False where nothing is counted (under AddressSanitizer, whose allocator stays in place).
[[nodiscard]] bool AllocationsCounted();

} // namespace snow::bench
