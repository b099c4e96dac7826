#pragma once

#include <span>
#include <string>

namespace brastel {

// The bytes as lowercase hexadecimal digits, two per byte.
std::string lowerHex(std::span<const unsigned char> bytes);

// The value of one hexadecimal digit of either case, or -1 for any other
// character. Inline: form decoding calls it for every escaped byte.
inline int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace brastel
