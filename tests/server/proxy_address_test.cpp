// The client address behind trusted proxies: which peers may name it, and
// which entry of a forwarded chain is believed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/proxy_address.h"

using namespace brastel::server;
namespace ip = boost::asio::ip;

// Checks, row by row, how TrustedProxies reads a list of proxy ranges and how it picks the client
// out of forwarding headers. The first test gives texts to parse and then asks contains about
// addresses on both sides of the ranges. The second parses one list and calls clientAddress with a
// peer and its header lines. A refused text gives no value but a message in error, so both tests
// check the result before they dereference it.
TEST(TrustedProxies, ParsesRangesAndRefusesBadOnes) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<const char*> inside, outside;
    } cases[] = {
        {"", true, {}, {"127.0.0.1", "::1"}},
        {"10.0.0.0/8, 127.0.0.1", true, {"10.255.1.2", "127.0.0.1", "::ffff:10.0.0.1"}, {"11.0.0.1", "127.0.0.2"}},
        // Bits past the prefix are ignored.
        {"10.1.2.3/8", true, {"10.200.0.1"}, {"9.1.2.3"}},
        {"192.168.4.0/22", true, {"192.168.7.255", "192.168.4.0"}, {"192.168.8.0", "192.168.3.255"}},
        {"fd00::/8,::1", true, {"fd12:3456::1", "::1"}, {"fe80::1", "10.0.0.1"}},
        {"0.0.0.0/0", true, {"1.2.3.4", "::ffff:8.8.8.8"}, {"2001:db8::1"}},
        {"::/0", true, {"2001:db8::1", "1.2.3.4"}, {}},
        {"10.0.0.0/33", false, {}, {}},
        {"fd00::/129", false, {}, {}},
        {"10.0.0.0/x", false, {}, {}},
        {"proxy.example", false, {}, {}},
        {"10.0.0.1,", false, {}, {}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto proxies = TrustedProxies::parse(c.text, &error);
        // Fatal, because a row refused by mistake would have no value to call contains on below.
        ASSERT_EQ(proxies.has_value(), c.ok) << c.text << ": " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.text;
            continue;
        }
        // make_address throws on malformed text, so a mistyped address in the table fails the test
        // instead of passing unnoticed.
        for (const char* a : c.inside) EXPECT_TRUE(proxies->contains(ip::make_address(a))) << c.text << " " << a;
        for (const char* a : c.outside) EXPECT_FALSE(proxies->contains(ip::make_address(a))) << c.text << " " << a;
    }
}

TEST(TrustedProxies, TakesTheRightMostUntrustedAddressFromTrustedPeersOnly) {
    std::string error;
    auto proxies = TrustedProxies::parse("10.0.0.0/8, fd00::/8", &error);
    ASSERT_TRUE(proxies) << error;
    struct Case {
        const char* what;
        const char* peer;
        // One element is one header line and may hold several entries; later lines count as
        // further right. The views point at string literals, so they stay valid for the whole
        // test.
        std::vector<std::string_view> forwardedFor, forwarded;
        const char* client;
    } cases[] = {
        {"no header", "10.0.0.2", {}, {}, "10.0.0.2"},
        {"untrusted peer's header ignored", "203.0.113.5", {"198.51.100.7"}, {}, "203.0.113.5"},
        {"untrusted peer's Forwarded ignored", "203.0.113.5", {}, {"for=198.51.100.7"}, "203.0.113.5"},
        {"one proxy", "10.0.0.2", {"198.51.100.7"}, {}, "198.51.100.7"},
        {"spoofed entries left of the client", "10.0.0.2", {"6.6.6.6, 7.7.7.7, 198.51.100.7"}, {}, "198.51.100.7"},
        {"a chain of trusted proxies", "10.0.0.2", {"198.51.100.7, 10.0.0.3,10.9.9.9"}, {}, "198.51.100.7"},
        {"a spoofed trusted address left of the client", "10.0.0.2", {"10.0.0.99, 198.51.100.7"}, {}, "198.51.100.7"},
        {"several header lines in order", "10.0.0.2", {"6.6.6.6", "198.51.100.7, 10.0.0.9"}, {}, "198.51.100.7"},
        {"every entry trusted", "10.0.0.2", {"10.1.1.1, 10.0.0.3"}, {}, "10.1.1.1"},
        {"garbage", "10.0.0.2", {"not-an-address"}, {}, "10.0.0.2"},
        {"garbage left of a proxy", "10.0.0.2", {"junk, 10.0.0.3"}, {}, "10.0.0.3"},
        {"garbage left of the client", "10.0.0.2", {"junk, 198.51.100.7"}, {}, "198.51.100.7"},
        {"empty value", "10.0.0.2", {""}, {}, "10.0.0.2"},
        {"empty entry", "10.0.0.2", {"198.51.100.7,,10.0.0.3"}, {}, "10.0.0.3"},
        {"IPv4 with a port", "10.0.0.2", {"198.51.100.7:5555"}, {}, "198.51.100.7"},
        {"a port out of range", "10.0.0.2", {"198.51.100.7:99999"}, {}, "10.0.0.2"},
        {"IPv6", "10.0.0.2", {"2001:db8::1"}, {}, "2001:db8::1"},
        {"IPv6 bracketed with a port", "10.0.0.2", {"[2001:db8::1]:4711"}, {}, "2001:db8::1"},
        {"IPv6 bracket unclosed", "10.0.0.2", {"[2001:db8::1"}, {}, "10.0.0.2"},
        {"IPv4 in brackets", "10.0.0.2", {"[198.51.100.7]"}, {}, "10.0.0.2"},
        {"IPv4 mapped into IPv6 counts as IPv4", "10.0.0.2", {"198.51.100.7, ::ffff:10.0.0.4"}, {}, "198.51.100.7"},
        {"IPv6 peer", "fd00::5", {"192.0.2.1"}, {}, "192.0.2.1"},
        {"mapped IPv4 peer", "::ffff:10.0.0.2", {"192.0.2.1"}, {}, "192.0.2.1"},
        {"untrusted IPv6 peer", "2001:db8::9", {"192.0.2.1"}, {}, "2001:db8::9"},
        {"Forwarded", "10.0.0.2", {}, {"for=192.0.2.60;proto=http;by=203.0.113.43"}, "192.0.2.60"},
        {"Forwarded, quoted IPv6 with a port", "10.0.0.2", {}, {"for=\"[2001:db8:cafe::17]:4711\""}, "2001:db8:cafe::17"},
        {"Forwarded, case and spaces", "10.0.0.2", {}, {"proto=https; For=192.0.2.60"}, "192.0.2.60"},
        {"Forwarded chain", "10.0.0.2", {}, {"for=6.6.6.6, for=192.0.2.60", "for=10.0.0.7"}, "192.0.2.60"},
        {"Forwarded unknown", "10.0.0.2", {}, {"for=unknown"}, "10.0.0.2"},
        {"Forwarded obfuscated", "10.0.0.2", {}, {"for=_hidden, for=10.0.0.7"}, "10.0.0.7"},
        {"Forwarded element without for", "10.0.0.2", {}, {"proto=http"}, "10.0.0.2"},
        {"Forwarded, a quoted comma is no separator", "10.0.0.2", {}, {"for=\"6.6.6.6,192.0.2.1\""}, "10.0.0.2"},
        {"X-Forwarded-For decides over Forwarded", "10.0.0.2", {"198.51.100.7"}, {"for=6.6.6.6"}, "198.51.100.7"},
    };
    for (const Case& c : cases) {
        auto client = proxies->clientAddress(ip::make_address(c.peer), c.forwardedFor, c.forwarded);
        // Compared as text, so the form matters too: an IPv4 address still mapped into IPv6 would
        // print with its ::ffff: prefix and fail. Not fatal, so the remaining rows still run.
        EXPECT_EQ(client.to_string(), c.client) << c.what;
    }
}
