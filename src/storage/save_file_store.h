// The save file and its check on disk, kept so that no crash and no damaged
// file loses the user's designs. The two file names and their contents are
// fixed; around them the store keeps:
//   - a previous generation, "FILENAME_SAVEDATA.prev" + "FILENAME_CHK.prev":
//     the last consistent pair, refreshed just before each write, so a crash
//     between the two files (or inside either) leaves one loadable pair;
//   - files that failed to load, moved aside as "<name>.damaged-YYYYMMDD-HHMMSS"
//     before any write would replace them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/data_dir.h"
#include "storage/save_file_reader.h"

namespace brastel {

class SaveFileStore {
public:
    static constexpr std::string_view kSaveFile = "FILENAME_SAVEDATA";
    static constexpr std::string_view kCheckFile = "FILENAME_CHK";
    static constexpr std::string_view kPreviousSuffix = ".prev";
    static constexpr std::string_view kDamagedInfix = ".damaged-";

    explicit SaveFileStore(const DataDir& dir) : m_dir(dir) {}

    const DataDir& dir() const { return m_dir; }

    // The current pair, or when it does not load, the previous generation.
    // Fails (with the current pair's reason) only when neither loads.
    SaveFileContent load(std::string_view salt, int32_t initDataTime);

    // Writes the save file with the text `makeText` returns (called once; the
    // text must stay valid until write returns) and its check over salt +
    // first-start time + text. `now` (local unix seconds) names any damaged
    // files moved aside first. False when a write failed; the last consistent
    // pair then still loads.
    bool write(const std::function<std::string_view()>& makeText, std::string_view salt, int32_t initDataTime,
               int64_t now);

private:
    // What this process knows about a pair of files on disk.
    enum class PairState {
        Unknown,    // not read or written by this process; may hold designs
        Consistent, // loaded or written by this process and matching its check
        Damaged,    // present but failed to load (or half written)
    };

    SaveFileContent loadPair(std::string_view saveName, std::string_view checkName, std::string_view salt,
                             int32_t initDataTime, PairState& state) const;
    // Renames whichever of the two files exist to dated names. False when a
    // present file could not be moved.
    bool moveAside(std::string_view saveName, std::string_view checkName, int64_t now) const;
    bool pairExists(std::string_view saveName, std::string_view checkName) const;

    const DataDir& m_dir;
    std::string m_prevSave = std::string(kSaveFile) + std::string(kPreviousSuffix);
    std::string m_prevCheck = std::string(kCheckFile) + std::string(kPreviousSuffix);
    PairState m_current = PairState::Unknown;
    PairState m_previous = PairState::Unknown;
};

} // namespace brastel
