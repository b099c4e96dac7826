// The save file's check: MD5 over the store's salt, the device's first-start
// time in decimal and the save file's text, as 32 lowercase hex digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brastel {

// Hashes the three parts in sequence, without joining the 2.5 MB text to the
// salt first.
std::string saveFileCheck(std::string_view salt, int32_t initDataTime, std::string_view text);

} // namespace brastel
