/*
 * Runs tables of host strings through ZQPingHost::isValid and compares each verdict with the one
 * in its row. The first table uses the one-argument call, which takes host names, IPv4 and IPv6
 * addresses but no interface suffix. The second asks the same question with both InterfaceScope
 * values, so a change to one rule shows up against the other. Calls share no state, and a failing
 * row prints its host.
 */
#include "network/ping/ZQPingHost.h"

#include <gtest/gtest.h>

TEST(PingHost, OnlyHostNamesAndAddressesAreAccepted) {
    const struct {
        const char* host;
        bool valid;
    } cases[] = {
        {"-f", false},
        {"--help", false},
        {"-c1000", false},
        {"a b", false},
        {"host;rm", false},
        {"host;rm -rf ~", false},
        {"$(reboot)", false},
        {"`id`", false},
        {"host\nother", false},
        {" 127.0.0.1", false},
        {"", false},
        {".", false},
        {"a..b", false},
        {"-lead.example", false},
        {"trail-.example", false},
        {"ep.example/path", false},
        {"user@ep.example", false},
        {"fe80::1%eth0", false},
        {"例子.example", false},
        {"localhost", true},
        {"www.tandeo.example", true},
        {"www.tandeo.example.", true},
        {"ep-01.cn.example", true},
        {"a-b_c.example", true},
        {"127.0.0.1", true},
        {"8.8.8.8", true},
        {"::1", true},
        {"2001:db8::8a2e:370:7334", true},
        {"::ffff:192.0.2.1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQPingHost::isValid(QString::fromUtf8(c.host)), c.valid) << c.host;
    // The two names differ only in the length of their first label: 63 characters is the DNS limit
    // for a label, so 64 must fail.
    EXPECT_FALSE(ZQPingHost::isValid(QString(64, 'a') + ".example"));
    EXPECT_TRUE(ZQPingHost::isValid(QString(63, 'a') + ".example"));
}

TEST(PingHost, AnInterfaceOnlyAfterAnIpv6AddressAndOnlyWhereAllowed) {
    using Scope = ZQPingHost::InterfaceScope;
    const struct {
        const char* host;
        // Both columns hold the expected return value under that scope, so "fe80::1%eth0" has
        // false here and true under Allowed.
        bool refused; // the endpoints' rule
        bool allowed; // the device information's rule
    } cases[] = {
        {"fe80::1%eth0", false, true}, {"fe80::1%2", false, true},          {"fe80::1", true, true},
        {"10.0.0.1", true, true},      {"localhost", true, true},           {"fe80::1%", false, false},
        {"%eth0", false, false},       {"fe80::1%eth0%eth1", false, false}, {"10.0.0.1%eth0", false, false},
        {"host%eth0", false, false},   {"fe80::1%eth 0", false, false},     {"-fe80::1%eth0", false, false},
        {"-f", false, false},
    };
    for (const auto& c : cases) {
        // The call without a scope shares the column of Scope::Refused, which pins Refused as the
        // default.
        EXPECT_EQ(ZQPingHost::isValid(c.host), c.refused) << c.host;
        EXPECT_EQ(ZQPingHost::isValid(c.host, Scope::Refused), c.refused) << c.host;
        EXPECT_EQ(ZQPingHost::isValid(c.host, Scope::Allowed), c.allowed) << c.host;
    }
}
