// Writes the saved-design list as the save file's compact JSON text: one
// object of integer values, keys in the file's fixed order ("unixtime", each
// record's fields, its jewels, "saveCnt" last). Written directly into one
// presized buffer: the full store is about 90,000 keys.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "wire/save_item_info.h"

namespace brastel {

// Every key is taken from the record field table. A record's jewels are its
// first min(jitemCnt, 60) entries, and the "jitemCnt" written is that count,
// so the file always describes exactly the jewels it holds.
std::string writeSaveFileText(std::span<const saveItemInfo> records, int32_t unixtime);

// The same text written into `buffer`, which keeps its size between calls so
// that repeated saves neither allocate nor clear megabytes of memory. The
// result views the start of `buffer`.
std::string_view writeSaveFileText(std::span<const saveItemInfo> records, int32_t unixtime, std::string& buffer);

} // namespace brastel
