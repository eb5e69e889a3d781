// Network reachability of Util, read from the machine's interfaces.
#include "framework/core/Util.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>

namespace bv::fw {

namespace {

// Interface name prefixes of mobile data links (Android modems, USB and PPP modems).
bool IsCarrierInterface(const std::string& name) {
    static const char* const kPrefixes[] = {"rmnet", "v4-rmnet", "rev_rmnet", "ccmni", "wwan", "pdp", "ppp"};
    return std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                       [&](const char* p) { return name.rfind(p, 0) == 0; });
}

}  // namespace

std::vector<Util::NetInterface> Util::ListNetInterfaces() {
    std::vector<NetInterface> list;
    ifaddrs* addrs = nullptr;
    if (getifaddrs(&addrs) != 0) return list;
    for (ifaddrs* a = addrs; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        auto it = std::find_if(list.begin(), list.end(), [&](const NetInterface& n) { return n.name == a->ifa_name; });
        if (it == list.end()) it = list.insert(list.end(), NetInterface{a->ifa_name});
        it->up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
        it->loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        if (a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6)) {
            it->hasAddress = true;
        }
    }
    freeifaddrs(addrs);
    return list;
}

// NOTE: a machine whose only live interface is loopback counts as a local-area network: every server
// it can reach (the test and demo servers) is on that network.
Util::Reachability Util::ClassifyReachability(const std::vector<NetInterface>& interfaces) {
    bool carrier = false;
    bool loopback = false;
    for (const NetInterface& n : interfaces) {
        if (!n.up || !n.hasAddress) continue;
        if (n.loopback) {
            loopback = true;
        } else if (IsCarrierInterface(n.name)) {
            carrier = true;
        } else {
            return Reachability::ViaLocalAreaNetwork;
        }
    }
    if (carrier) return Reachability::ViaCarrierDataNetwork;
    return loopback ? Reachability::ViaLocalAreaNetwork : Reachability::NotReachable;
}

Util::Reachability Util::GetReachability() { return ClassifyReachability(ListNetInterfaces()); }

bool Util::NetAvailable() { return GetReachability() != Reachability::NotReachable; }

bool Util::IsWifi() { return GetReachability() == Reachability::ViaLocalAreaNetwork; }

}  // namespace bv::fw
