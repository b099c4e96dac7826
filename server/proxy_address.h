// The client address of a request that may have come through a proxy. Only
// a peer inside one of the trusted ranges may name the client: for such a
// peer the address chain of "X-Forwarded-For" (or, without it, of
// "Forwarded") is walked from its right end, and the first address that is
// not itself a trusted proxy is the client. Whatever an untrusted peer
// sends in those headers is ignored, and so is everything left of the
// first untrusted address, which that client could have written itself.
#pragma once

#include <boost/asio/ip/address.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brastel::server {

class TrustedProxies {
public:
    // A comma-separated list of CIDR ranges ("10.0.0.0/8, fd00::/8") or
    // single addresses; "" trusts nobody. Nothing, with a message naming
    // the bad entry, when one is not an address or its prefix is too long.
    static std::optional<TrustedProxies> parse(std::string_view text, std::string* error);

    bool empty() const { return m_ranges.empty(); }
    bool contains(const boost::asio::ip::address& address) const;
    // The ranges as given, for the start-up line and --help.
    const std::string& text() const { return m_text; }

    // The client of a request from `peer` carrying these header values (each
    // header line's value, in the order received). For a peer outside every
    // range that is the peer. A chain entry that is no address (garbage,
    // "unknown", an obfuscated name) ends the walk at the trusted hop right
    // of it, which is the nearest the client can be known.
    boost::asio::ip::address clientAddress(const boost::asio::ip::address& peer,
                                           std::span<const std::string_view> forwardedFor,
                                           std::span<const std::string_view> forwarded) const;

    // One chain entry ("192.0.2.1", "192.0.2.1:80", "2001:db8::1",
    // "[2001:db8::1]:80", quoted or not) as an address.
    static std::optional<boost::asio::ip::address> entryAddress(std::string_view entry);
    // An IPv4 address mapped into IPv6 (as a dual-stack socket reports an
    // IPv4 peer) as the IPv4 address itself, so both forms count alike.
    static boost::asio::ip::address plain(const boost::asio::ip::address& address);

private:
    struct Range {
        boost::asio::ip::address_v6::bytes_type base{}; // IPv4 as mapped into IPv6
        int prefix = 0;                                 // of the 128 bits
    };
    std::vector<Range> m_ranges;
    std::string m_text;
};

} // namespace brastel::server
