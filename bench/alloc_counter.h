#pragma once

#include <cstdint>

namespace snow::bench {

/// Every call of a global allocation function (any form of operator new) since the process started, on any thread.
/// Only the benchmark binary replaces those functions; memory taken with malloc directly is not seen.
[[nodiscard]] uint64_t AllocationCount();

} // namespace snow::bench
