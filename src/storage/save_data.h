// The local design store: the saved designs in memory, mirrored to the save
// file and its check file in the data directory.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "wire/save_item_info.h"

class util_SaveData {
public:
    static constexpr int MAXSaveCnt = 90;
    static constexpr int nowMaxSaveCnt = 90;
    static constexpr std::string_view FILENAME_SAVEDATA = "FILENAME_SAVEDATA";
    static constexpr std::string_view FILENAME_CHK = "FILENAME_CHK";
    static constexpr std::string_view KEY_KeyInitFile = "strKeyInitFile";
    static constexpr std::string_view KEY_KeyInitDataTime = "strKeyInitDataTime";
    static constexpr std::string_view KEY_TtrEnd = "strKeyTtrEnd";

    static inline std::vector<saveItemInfo> g_saveItemInfoArr;
    static inline int32_t g_InitDataTime = 0;
    static inline int32_t g_isStart = 0;
    static inline int32_t g_TtrEnd = 0;

    // Prepares the store at start-up; false: the saved designs cannot be used.
    static bool initData();
    // Writes the current list to both files; the list itself never changes.
    static bool saveData();
    // Reads both files into the list; false with an empty list when no
    // consistent pair of files exists.
    static bool loadData();
    // Appends the live design as a new record and writes; on a failed write
    // the record is removed again and false is returned. Also false, with
    // the list unchanged, when the list already holds MAXSaveCnt designs.
    static bool doSaveData();

    // Forgets what this process learnt about the files on disk (which pair
    // loaded, which is damaged), as a restarted app would. For tests and the
    // headless driver.
    static void forgetFileState();
    // The values of a fresh process: no designs, no start, files unknown.
    static void resetState();
    // Every field under its own name, and the number of saved designs.
    static nlohmann::json dumpState();
};
