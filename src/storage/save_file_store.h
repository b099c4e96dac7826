// The save file and its check on disk, kept so that no crash and no damaged
// file loses the user's designs. The two file names and their contents are
// fixed; around them the store keeps:
//   - a previous generation, "FILENAME_SAVEDATA.prev" + "FILENAME_CHK.prev":
//     the last consistent pair, refreshed just before each write, so a crash
//     between the two files (or inside either) leaves one loadable pair;
//   - files that failed to load, moved aside as "<name>.damaged-YYYYMMDD-HHMMSS"
//     at start-up, or at the latest before any write would replace them;
//   - a copy of the first-start time ("FILENAME_INITDATA"), written before
//     any save file that depends on it.
// A write that fails puts back what it replaced, so a failed save leaves the
// files as they were.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

    enum class Source { Current, Previous, Nothing };
    struct Loaded {
        SaveFileContent content; // what loaded, or the current pair's reason
        Source source = Source::Nothing;
        // The first-start time whose check the loaded pair matched.
        int32_t initDataTime = 0;
        bool ok() const { return content.ok(); }
    };

    // The current pair, or when it does not load, the previous generation.
    // Fails (with the current pair's reason) only when neither loads.
    Loaded load(std::string_view salt, int32_t initDataTime) { return load(salt, std::span(&initDataTime, 1)); }
    // The same with several candidate first-start times, most trusted first:
    // the current pair is checked with each in turn before the previous
    // generation is, so a wrong candidate never makes an older generation
    // win over the current one. The check is salted MD5 over the whole text,
    // so a time that matches it is the time the files were written with,
    // wherever the candidate came from.
    Loaded load(std::string_view salt, std::span<const int32_t> initDataTimes);
    // Whether any save file or check file (current or previous) exists.
    bool anyFiles() const;

    // Moves aside the pairs the last load found damaged, keeping the one that
    // loaded. Returns the new names. A damaged pair that is still readable
    // whole as an empty store holds nothing worth keeping and is removed.
    std::vector<std::string> setAsideDamaged(int64_t now);
    // Names of files that write() had to move aside since the last call.
    std::vector<std::string> takeSetAside();

    // The first-start time kept beside the save files: `intact` when the
    // copy's own check matches, else `unchecked`, whatever time a damaged
    // copy still names (worth trying against the save files' check, never to
    // be trusted on its own).
    struct InitCopy {
        std::optional<int32_t> intact;
        std::optional<int32_t> unchecked;
    };
    InitCopy initCopy(std::string_view salt) const;
    // Writes that copy unless it already holds `initDataTime`. Every write()
    // does this first; start-up too, for stores older than the copy.
    [[nodiscard]] bool ensureInitCopy(std::string_view salt, int32_t initDataTime);

    // Writes the save file with the text `makeText` returns (called once; the
    // text must stay valid until write returns) and its check over salt +
    // first-start time + text. `now` (local unix seconds) names any damaged
    // files moved aside first. False when a write failed; the last consistent
    // pair then still loads.
    [[nodiscard]] bool write(const std::function<std::string_view()>& makeText, std::string_view salt, int32_t initDataTime,
               int64_t now);

private:
    // What this process knows about a pair of files on disk.
    enum class PairState {
        Unknown,    // not read or written by this process; may hold designs
        Consistent, // loaded or written by this process and matching its check
        Damaged,    // present but failed to load (or half written)
    };

    // The pair checked with each candidate time in turn; `matched` is the one
    // that verified it.
    SaveFileContent loadPair(std::string_view saveName, std::string_view checkName, std::string_view salt,
                             std::span<const int32_t> initDataTimes, PairState& state, int32_t& matched) const;
    // Renames whichever of the two files exist to dated names, noting each
    // new name in `names`. False when a present file could not be moved.
    [[nodiscard]] bool moveAside(std::string_view saveName, std::string_view checkName, int64_t now,
                   std::vector<std::string>& names) const;
    bool pairExists(std::string_view saveName, std::string_view checkName) const;
    bool holdsNothing(std::string_view saveName) const;
    // Puts the previous generation back in place of a half-written current
    // pair (or, with none kept, removes the new save file). Used when a write
    // fails after replacing the save file.
    void rollBack(bool previousKept);

    const DataDir& m_dir;
    std::string m_prevSave = std::string(kSaveFile) + std::string(kPreviousSuffix);
    std::string m_prevCheck = std::string(kCheckFile) + std::string(kPreviousSuffix);
    PairState m_current = PairState::Unknown;
    PairState m_previous = PairState::Unknown;
    std::optional<int32_t> m_initCopyWritten;
    std::vector<std::string> m_setAside;
};

} // namespace brastel
