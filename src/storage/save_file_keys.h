// The save file's keys besides the record and jewel field names: "unixtime"
// first, record i's fields after the prefix "si<i>", its jewel j's fields
// after "si<i>JW<j>", its "jitemCnt", and "saveCnt" last.
#pragma once

#include <string_view>

namespace brastel::save_file_keys {

inline constexpr std::string_view kUnixtime = "unixtime";
inline constexpr std::string_view kSaveCnt = "saveCnt";
inline constexpr std::string_view kJitemCnt = "jitemCnt";
inline constexpr std::string_view kRecordPrefix = "si";
inline constexpr std::string_view kJewelPrefix = "JW";

} // namespace brastel::save_file_keys
