/*
 * Finds the address a request is counted under when proxies stand in front of the server, and
 * reads the list of proxies to believe. parse turns the list into ranges; clientAddress checks the
 * peer against them with contains, cuts the header values into one chain and reads its entries
 * from the right with entryAddress. Ranges and addresses are compared as 16 bytes, IPv4 in its
 * mapped form, while addresses handed out are in plain form. The pieces of text passed between the
 * helpers are views, so the text they were cut from must outlive them.
 */
#include "server/proxy_address.h"

#include <charconv>

namespace brastel::server {

namespace ip = boost::asio::ip;

namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, so a char above 127 has to
        // go through unsigned char first.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// The overload with an error code makes malformed text, the empty string included, come back as
// nothing instead of as an exception.
std::optional<ip::address> addressOf(std::string_view text) {
    boost::system::error_code ec;
    ip::address address = ip::make_address(std::string(text), ec);
    if (ec) return std::nullopt;
    return address;
}

bool isPort(std::string_view text) {
    int port = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    // Empty text fails in from_chars, "80x" fails because the number ends early, and "-1" or
    // "65536" parse but fall outside the range.
    return ec == std::errc() && end == text.data() + text.size() && port >= 0 && port <= 65535;
}

ip::address_v6::bytes_type asV6Bytes(const ip::address& address) {
    if (address.is_v4()) return ip::make_address_v6(ip::v4_mapped, address.to_v4()).to_bytes();
    return address.to_v6().to_bytes();
}

// Splits `text` at the commas that are not inside a quoted string.
void splitElements(std::string_view text, std::vector<std::string_view>* out) {
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && quoted) {
            // Skips the escaped character, so the middle quote in "a\"b,c" does not end the string
            // and the comma stays inside it.
            ++i;
        } else if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == ',' && !quoted) {
            out->push_back(trim(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    // What follows the last comma is an element too, even when empty: "a," gives "a" and "", and
    // empty text gives one empty element.
    out->push_back(trim(text.substr(start)));
}

// The "for" parameter of one element of "Forwarded", "" when it has none.
std::string_view forParameter(std::string_view element) {
    while (!element.empty()) {
        size_t semicolon = element.find(';');
        std::string_view pair = trim(element.substr(0, semicolon));
        size_t eq = pair.find('=');
        if (eq != std::string_view::npos && equalsIgnoringCase(trim(pair.substr(0, eq)), "for")) {
            // The value may still be in quotes; entryAddress takes them off.
            return trim(pair.substr(eq + 1));
        }
        if (semicolon == std::string_view::npos) break;
        element.remove_prefix(semicolon + 1);
    }
    return {};
}

} // namespace

std::optional<TrustedProxies> TrustedProxies::parse(std::string_view text, std::string* error) {
    TrustedProxies proxies;
    proxies.m_text = std::string(trim(text));
    std::vector<std::string_view> entries;
    // Without this test an empty list would yield one empty entry, which is refused as not an
    // address.
    if (!proxies.m_text.empty()) splitElements(proxies.m_text, &entries);
    for (std::string_view entry : entries) {
        size_t slash = entry.find('/');
        auto address = addressOf(trim(entry.substr(0, slash)));
        if (!address) {
            *error = "not an address: " + std::string(entry);
            return std::nullopt;
        }
        // Done before the width is chosen, so a range written in the mapped form is measured as
        // IPv4 and its prefix may be at most 32.
        address = plain(*address);
        const int bits = address->is_v4() ? 32 : 128;
        // Stays at the full width when there is no slash, so a single address matches only itself.
        int prefix = bits;
        if (slash != std::string_view::npos) {
            std::string_view digits = trim(entry.substr(slash + 1));
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
            if (ec != std::errc() || end != digits.data() + digits.size() || prefix < 0 || prefix > bits) {
                *error = "bad prefix length in " + std::string(entry);
                return std::nullopt;
            }
        }
        Range range{asV6Bytes(*address), prefix + (128 - bits)};
        // Bits past the prefix are cleared, so "10.1.2.3/8" means 10.0.0.0/8.
        for (int bit = range.prefix; bit < 128; ++bit) range.base[size_t(bit / 8)] &= uint8_t(~(0x80u >> (bit % 8)));
        proxies.m_ranges.push_back(range);
    }
    return proxies;
}

ip::address TrustedProxies::plain(const ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) return ip::make_address_v4(ip::v4_mapped, address.to_v6());
    return address;
}

bool TrustedProxies::contains(const ip::address& address) const {
    const auto bytes = asV6Bytes(plain(address));
    for (const Range& r : m_ranges) {
        // A prefix of 0 compares no byte at all, so "::/0" contains every address, IPv4 included.
        bool inside = true;
        for (int bit = 0; bit < r.prefix && inside; bit += 8) {
            const int take = std::min(8, r.prefix - bit);
            // Keeps the top `take` bits of the byte: 8 gives 0xFF, and 3 gives 0xFF00 >> 3 =
            // 0x1FE0, cut to 0xE0.
            const uint8_t mask = uint8_t(0xFF00u >> take);
            inside = ((bytes[size_t(bit / 8)] ^ r.base[size_t(bit / 8)]) & mask) == 0;
        }
        if (inside) return true;
    }
    return false;
}

std::optional<ip::address> TrustedProxies::entryAddress(std::string_view entry) {
    entry = trim(entry);
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"') entry = entry.substr(1, entry.size() - 2);
    if (!entry.empty() && entry.front() == '[') {
        size_t close = entry.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view rest = entry.substr(close + 1);
        // After the bracket only nothing or a colon with a valid port is accepted.
        if (!rest.empty() && !(rest.front() == ':' && isPort(rest.substr(1)))) return std::nullopt;
        auto address = addressOf(entry.substr(1, close - 1));
        if (!address || !address->is_v6()) return std::nullopt;
        return plain(*address);
    }
    // One colon: an IPv4 address with its port. More: an IPv6 address.
    size_t colon = entry.find(':');
    if (colon != std::string_view::npos && entry.find(':', colon + 1) == std::string_view::npos) {
        if (!isPort(entry.substr(colon + 1))) return std::nullopt;
        auto address = addressOf(entry.substr(0, colon));
        if (!address || !address->is_v4()) return std::nullopt;
        return address;
    }
    auto address = addressOf(entry);
    if (!address) return std::nullopt;
    return plain(*address);
}

ip::address TrustedProxies::clientAddress(const ip::address& peer, std::span<const std::string_view> forwardedFor,
                                          std::span<const std::string_view> forwarded) const {
    ip::address hop = plain(peer);
    if (!contains(hop)) return hop;
    // A trusted proxy appends to the header it writes; when it writes only
    // "X-Forwarded-For", a "Forwarded" from the client passes it unchanged,
    // so "X-Forwarded-For" decides whenever it is there.
    std::vector<std::string_view> chain;
    if (!forwardedFor.empty()) {
        // Several header lines form one chain in the order received, so the last entry of the last
        // line is the nearest hop.
        for (std::string_view value : forwardedFor) splitElements(value, &chain);
    } else {
        for (std::string_view value : forwarded) splitElements(value, &chain);
        // An element without "for" becomes empty, which is no address and so ends the walk below.
        for (std::string_view& element : chain) element = forParameter(element);
    }
    for (size_t i = chain.size(); i-- > 0;) {
        auto address = entryAddress(chain[i]);
        if (!address) return hop;
        if (!contains(*address)) return *address;
        hop = *address;
    }
    // Either there was no chain, and this is the peer, or every entry was trusted, and this is the
    // leftmost.
    return hop;
}

} // namespace brastel::server
