/*
 * Checks how network interfaces are turned into one of three answers: not reachable, local network
 * or carrier network. The first test feeds made-up interface lists to the classifier, so it does
 * not depend on the machine. The second reads the real interfaces and checks that the query
 * functions agree with each other.
 */
#include <gtest/gtest.h>

#include "framework/core/Util.h"

namespace bv::fw {
namespace {

using R = Util::Reachability;
using If = Util::NetInterface;

TEST(UtilDevice, ReachabilityFromTheInterfacesPresent) {
    // The three flags are, in order, up, loopback and has an address.
    const If lo{"lo", true, true, true};
    const If eth{"eth0", true, false, true};
    const If wifi{"wlan0", true, false, true};
    const If wifiDown{"wlan0", false, false, true};
    const If noAddress{"eth1", true, false, false};
    // Its flags equal those of eth0, so only the name can mark it as cellular.
    const If cell{"rmnet_data0", true, false, true};
    struct Case {
        const char* name;
        std::vector<If> interfaces;
        R expected;
    };
    // An interface counts only when it is up and has an address. A local network wins over
    // cellular whatever the order, but loopback gives way to cellular and counts as local only on
    // its own.
    const Case cases[] = {
        {"none", {}, R::NotReachable},
        {"loopback only", {lo}, R::ViaLocalAreaNetwork},
        {"loopback down", {If{"lo", false, true, true}}, R::NotReachable},
        {"ethernet", {lo, eth}, R::ViaLocalAreaNetwork},
        {"wifi", {lo, wifi}, R::ViaLocalAreaNetwork},
        {"cellular", {lo, cell}, R::ViaCarrierDataNetwork},
        {"cellular and wifi", {cell, wifi}, R::ViaLocalAreaNetwork},
        {"wifi down, cellular", {wifiDown, cell}, R::ViaCarrierDataNetwork},
        {"no address", {noAddress}, R::NotReachable},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::ClassifyReachability(c.interfaces), c.expected) << c.name;
}

TEST(UtilDevice, LiveInterfacesAgreeWithTheQueries) {
    auto interfaces = Util::ListNetInterfaces();
    bool hasLoopback = false;
    for (const If& n : interfaces) hasLoopback |= n.loopback && n.up;
    // Without a loopback that is up, the machine may truly be unreachable and the checks below
    // would not hold.
    if (!hasLoopback) GTEST_SKIP() << "no loopback interface up";
    R r = Util::GetReachability();
    EXPECT_NE(r, R::NotReachable);
    EXPECT_TRUE(Util::NetAvailable());
    // IsWifi means any local connection, so it is also true for ethernet or loopback alone.
    EXPECT_EQ(Util::IsWifi(), r == R::ViaLocalAreaNetwork);
}

}  // namespace
}  // namespace bv::fw
