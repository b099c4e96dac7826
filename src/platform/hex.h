#pragma once

#include <span>
#include <string>

namespace brastel {

// The bytes as lowercase hexadecimal digits, two per byte.
std::string lowerHex(std::span<const unsigned char> bytes);

} // namespace brastel
