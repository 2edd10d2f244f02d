#include "platform/services/network_reachability.h"

#ifndef __EMSCRIPTEN__
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#endif

namespace snow {

#ifdef __EMSCRIPTEN__
// A page has no interfaces to ask: the browser's own online state stands in for this (see platform/web).
bool AnyNetworkInterfaceUp() { return true; }
#else
bool AnyNetworkInterfaceUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    bool up = false;
    for (const ifaddrs* a = list; a && !up; a = a->ifa_next) {
        const unsigned flags = a->ifa_flags;
        const bool addressed = a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6);
        up = addressed && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up;
}
#endif

} // namespace snow
