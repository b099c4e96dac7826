// The save files the store set aside ("FILENAME_SAVEDATA.damaged-…" with
// their "FILENAME_CHK.damaged-…"), for recovering designs from them. A file
// is only ever removed once designs were recovered from it and it is older
// than 30 days.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data_dir.h"
#include "storage/save_file_salvage.h"

namespace brastel {

struct SetAsideFile {
    std::string saveName;      // e.g. "FILENAME_SAVEDATA.damaged-20261223-101010"
    std::string checkName;     // its check file, empty when there is none
    int64_t setAsideAt = 0;    // local unix seconds, from the name
    bool checkMatches = false; // intact under this device's first-start time
    bool recovered = false;    // designs were recovered from it
    SalvagedDesigns content;
};

class SetAsideFiles {
public:
    static constexpr std::string_view kRecoveredSuffix = ".recovered";
    static constexpr int64_t kKeepRecoveredSeconds = int64_t(30) * 24 * 60 * 60;

    explicit SetAsideFiles(const DataDir& dir) : m_dir(dir) {}

    // Every set-aside save file with the designs that can still be read from
    // it, newest first.
    std::vector<SetAsideFile> list(std::string_view salt, int32_t initDataTime) const;
    // Notes that designs were recovered from the file (a marker file beside it).
    [[nodiscard]] bool markRecovered(const SetAsideFile& file) const;
    // Removes the recovered files set aside more than 30 days before `now`
    // (local unix seconds), with their check files; the count of save files
    // removed.
    int removeOldRecovered(int64_t now) const;

private:
    struct Named {
        std::string saveName, checkName;
        int64_t setAsideAt = 0;
    };
    std::vector<Named> saveFiles() const;

    const DataDir& m_dir;
};

} // namespace brastel
