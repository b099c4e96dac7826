/*
 * Finds set-aside save files by scanning the data directory's names, pairs each with its check
 * file by their common name ending, and reads back the designs it can. All state lives on disk:
 * the age comes from the stamp in the name, and an empty marker file beside the save file records
 * that it was recovered. Listing and removal start from the same scan, so a file whose stamp does
 * not parse is neither shown nor deleted.
 */
#include "storage/set_aside_files.h"

#include <algorithm>
#include <charconv>
#include <ctime>

#include "platform/log.h"
#include "storage/record_check.h"
#include "storage/save_file_reader.h"
#include "storage/save_file_store.h"

namespace brastel {
namespace {

// "20261223-101010" at `at` in `name` as local unix seconds (the stamp is
// already local wall time, so it is read back without a time-zone shift).
bool parseStamp(std::string_view name, size_t at, int64_t& out) {
    constexpr std::string_view kShape = "00000000-000000";
    if (name.size() < at + kShape.size()) return false;
    const std::string_view stamp = name.substr(at, kShape.size());
    // A field counts only when from_chars consumes its full width, so "1a" is refused instead of
    // being read as 1.
    auto number = [&](size_t from, size_t len, int& v) {
        auto [end, ec] = std::from_chars(stamp.data() + from, stamp.data() + from + len, v);
        return ec == std::errc() && end == stamp.data() + from + len;
    };
    std::tm parts{};
    int year = 0, month = 0;
    if (stamp[8] != '-' || !number(0, 4, year) || !number(4, 2, month) || !number(6, 2, parts.tm_mday) ||
        !number(9, 2, parts.tm_hour) || !number(11, 2, parts.tm_min) || !number(13, 2, parts.tm_sec)) {
        return false;
    }
    // std::tm counts years from 1900 and months from 0, so 2026 and 12 become 126 and 11.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    out = int64_t(timegm(&parts));
    return true;
}

} // namespace

std::vector<SetAsideFiles::Named> SetAsideFiles::saveFiles() const {
    const std::string_view save = SaveFileStore::kSaveFile;
    const std::string_view infix = SaveFileStore::kDamagedInfix;
    std::vector<Named> out;
    const std::vector<std::string> names = m_dir.fileNames();
    for (const std::string& name : names) {
        // parseStamp ignores text after the stamp, so markers and temporary files must be dropped
        // by their endings or they would be listed as save files.
        if (!name.starts_with(save) || name.ends_with(kRecoveredSuffix) || name.ends_with(kTempSuffix)) continue;
        const size_t at = name.find(infix, save.size());
        Named n;
        if (at == std::string::npos || !parseStamp(name, at + infix.size(), n.setAsideAt)) continue;
        n.saveName = name;
        const std::string check = std::string(SaveFileStore::kCheckFile) + name.substr(save.size());
        // The binary search needs fileNames() to return its names in ascending order.
        if (std::binary_search(names.begin(), names.end(), check)) n.checkName = check;
        out.push_back(std::move(n));
    }
    // Files with the same stamp are ordered by name, which keeps the result the same from call to
    // call.
    std::sort(out.begin(), out.end(), [](const Named& a, const Named& b) {
        return a.setAsideAt != b.setAsideAt ? a.setAsideAt > b.setAsideAt : a.saveName > b.saveName;
    });
    return out;
}

std::vector<SetAsideFile> SetAsideFiles::list(std::string_view salt, int32_t initDataTime) const {
    std::vector<SetAsideFile> out;
    for (Named& n : saveFiles()) {
        SetAsideFile f;
        // An unreadable file counts as empty text and still gets an entry.
        const std::string text = m_dir.readText(n.saveName, kMaxSaveFileBytes).value_or(std::string());
        const std::string check =
            n.checkName.empty() ? std::string() : m_dir.readText(n.checkName, kMaxCheckFileBytes).value_or("");
        f.checkMatches = loadSaveFiles(text, check, salt, initDataTime).ok();
        f.content = salvageSaveFileText(withoutByteOrderMark(text));
        checkRecords(f.content.designs, n.saveName);
        f.recovered = m_dir.exists(n.saveName + std::string(kRecoveredSuffix));
        f.saveName = std::move(n.saveName);
        f.checkName = std::move(n.checkName);
        f.setAsideAt = n.setAsideAt;
        out.push_back(std::move(f));
    }
    return out;
}

bool SetAsideFiles::markRecovered(const SetAsideFile& file) const {
    return m_dir.writeText(file.saveName + std::string(kRecoveredSuffix), "");
}

int SetAsideFiles::removeOldRecovered(int64_t now) const {
    int removed = 0;
    for (const Named& n : saveFiles()) {
        const std::string marker = n.saveName + std::string(kRecoveredSuffix);
        // A file exactly 2,592,000 seconds old is kept; so is one stamped later than `now`, whose
        // age is negative.
        if (now - n.setAsideAt <= kKeepRecoveredSeconds || !m_dir.exists(marker)) continue;
        // The marker goes last: if removing either file fails, the save file and its marker
        // remain, and the next call finds them and tries again.
        if (!n.checkName.empty() && !m_dir.remove(n.checkName)) continue;
        if (!m_dir.remove(n.saveName)) continue;
        // The files are gone; a marker left behind names nothing and is
        // harmless, so it is only reported.
        if (!m_dir.remove(marker)) logWarning("cannot remove " + marker + " beside the removed " + n.saveName);
        ++removed;
    }
    return removed;
}

} // namespace brastel
