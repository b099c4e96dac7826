// A copy of the store's first-start time kept beside the save files, so that
// save files whose preferences were lost can still be checked and loaded.
// It holds the time and a check of its own:
//   {"strKeyInitDataTime":1700000000,"check":"<md5 of salt + time>"}
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brastel {

inline constexpr std::string_view kStoreInitFileName = "FILENAME_INITDATA";
// The file is about 70 bytes; a page is far more than any such file.
inline constexpr size_t kMaxStoreInitFileBytes = 4096;

std::string storeInitFileText(std::string_view salt, int32_t initDataTime);

// The time the text holds, or nullopt when it is not such a file or its
// check does not match (a damaged copy names no time at all).
std::optional<int32_t> parseStoreInitFile(std::string_view text, std::string_view salt);

// Whatever 32-bit time follows "strKeyInitDataTime": in the text, whether
// the copy's check matches or not (a damaged check, a truncated file); the
// preferences file writes the time under the same key, so this reads a
// damaged one too. Only a candidate: it is used only when the save files'
// own check matches it.
std::optional<int32_t> uncheckedStoreInitTime(std::string_view text);

} // namespace brastel
