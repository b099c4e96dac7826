// The local design store: the saved designs in memory, mirrored to the save
// file and its check file in the data directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/process_state_table.h"
#include "storage/design_file.h"
#include "storage/set_aside_files.h"
#include "storage/store_report.h"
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
    // What the store has to tell the user (see takeReport).
    static inline brastel::StoreReport g_storeReport;

    // Prepares the store at start-up; false: the saved designs cannot be used.
    // Removes leftovers of interrupted writes, finds the first-start time
    // (from the preferences, or from its copy beside the save files when the
    // preferences lost it), loads the newest consistent pair and sets aside
    // the files that match nothing. What happened is in g_storeReport.
    [[nodiscard]] static bool initData();
    // The report of the last start-up, with every file set aside since, and
    // forgets the notice (the directory and counts stay).
    static brastel::StoreReport takeReport();
    // Writes the current list to both files; the list itself never changes.
    [[nodiscard]] static bool saveData();
    // Reads both files into the list; false with an empty list when no
    // consistent pair of files exists.
    [[nodiscard]] static bool loadData();
    // Appends the live design as a new record and writes; on a failed write
    // the record is removed again and false is returned. Also false, with
    // the list unchanged, when the list already holds MAXSaveCnt designs.
    [[nodiscard]] static bool doSaveData();

    // Adds designs to free places after the saved ones and writes; on a
    // failed write the list is as before and `saved` is false.
    static brastel::AddReport addDesigns(std::span<const saveItemInfo> designs);

    // The live design as a design file at `path`.
    static brastel::DesignFileError exportDesign(const std::filesystem::path& path);
    // `design` (a saved one) as a design file at `path`.
    static brastel::DesignFileError exportDesign(const std::filesystem::path& path, const saveItemInfo& design);
    // Every saved design in one backup file at `path`.
    static brastel::DesignFileError backup(const std::filesystem::path& path);
    struct RestoreResult {
        brastel::DesignFileError error = brastel::DesignFileError::None; // the file could not be used
        brastel::AddReport added;
    };
    // Adds the designs of a backup file; a bad file changes nothing.
    static RestoreResult restore(const std::filesystem::path& path);

    // The files set aside in the data directory, with what can still be read.
    static std::vector<brastel::SetAsideFile> setAsideFiles();
    // Adds the chosen designs (indices into file.content.designs) of a
    // set-aside file and, when written, notes the file as recovered.
    static brastel::AddReport recoverSetAside(const brastel::SetAsideFile& file, std::span<const size_t> chosen);

    // Forgets what this process learnt about the files on disk (which pair
    // loaded, which is damaged), as a restarted app would. For tests and the
    // headless driver.
    static void forgetFileState();
    // The values of a fresh process: no designs, no start, files unknown.
    static void resetState();
    // Every field under its own name, and the number of saved designs.
    static nlohmann::json dumpState();
};

namespace brastel {
// The store's place in the process-state table: its own fields under
// "util_SaveData", and the flat names scripts read first beside them.
void addStoreState(ProcessStateTable& table);
} // namespace brastel
