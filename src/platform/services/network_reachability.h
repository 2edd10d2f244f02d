#pragma once

namespace snow {

/// Whether the machine has a way out: a network interface other than loopback that is up and running with an
/// address. It cannot tell whether anything beyond answers; neither can the phones' own reachability checks.
[[nodiscard]] bool AnyNetworkInterfaceUp();

} // namespace snow
