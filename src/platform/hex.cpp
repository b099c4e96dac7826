/*
 * Turns bytes into text through a digit table, high half first, so 0x3C becomes "3c"; no bytes
 * give an empty string.
 */
#include "platform/hex.h"

namespace brastel {

std::string lowerHex(std::span<const unsigned char> bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(2 * bytes.size(), '0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        out[2 * i] = kHex[bytes[i] >> 4];
        out[2 * i + 1] = kHex[bytes[i] & 0xF];
    }
    return out;
}

} // namespace brastel
