#include "storage/save_file_store.h"

#include <algorithm>
#include <ctime>
#include <future>
#include <system_error>
#include <utility>

#include "platform/log.h"
#include "storage/save_file_check.h"
#include "storage/store_init_file.h"

namespace brastel {
namespace {

// "20261223-103411" from local unix seconds (already local wall time, so it
// is broken down without any further time-zone shift).
std::string stamp(int64_t now) {
    std::time_t t = static_cast<std::time_t>(now);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char buf[32];
    size_t n = std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &parts);
    return std::string(buf, n);
}

// Runs `task` on a helper thread, or when no thread can be had, on this one
// when its result is asked for.
template <class Task>
auto onHelper(Task task) -> std::future<decltype(task())> {
    try {
        return std::async(std::launch::async, task);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, task);
    }
}

} // namespace

bool SaveFileStore::pairExists(std::string_view saveName, std::string_view checkName) const {
    return m_dir.exists(saveName) || m_dir.exists(checkName);
}

SaveFileContent SaveFileStore::loadPair(std::string_view saveName, std::string_view checkName,
                                        std::string_view salt, std::span<const int32_t> initDataTimes,
                                        PairState& state, int32_t& matched) const {
    // A file that cannot be read counts as empty text, as does a missing one.
    const std::string check = m_dir.readText(checkName, kMaxCheckFileBytes).value_or(std::string());
    // Read with room for the parser to read ahead, so the text is parsed in
    // place rather than copied.
    const std::optional<std::string> text = m_dir.readTextPadded(saveName, kSaveFileReadAhead, kMaxSaveFileBytes);
    SaveFileContent content;
    content.error = SaveFileError::CheckMismatch;
    for (const int32_t initDataTime : initDataTimes) {
        content = text ? loadSaveFiles(*text, check, salt, initDataTime, Hashing::Alongside,
                                       text->capacity() - text->size())
                       : loadSaveFiles({}, check, salt, initDataTime);
        // Any other outcome means the check matched this time: the text is
        // what was written with it, loadable or not.
        if (content.error != SaveFileError::CheckMismatch) {
            matched = initDataTime;
            break;
        }
    }
    if (content.ok()) {
        state = PairState::Consistent;
    } else {
        state = pairExists(saveName, checkName) ? PairState::Damaged : PairState::Unknown;
    }
    return content;
}

bool SaveFileStore::anyFiles() const {
    return pairExists(kSaveFile, kCheckFile) || pairExists(m_prevSave, m_prevCheck);
}

SaveFileStore::Loaded SaveFileStore::load(std::string_view salt, std::span<const int32_t> initDataTimes) {
    Loaded out;
    out.content = loadPair(kSaveFile, kCheckFile, salt, initDataTimes, m_current, out.initDataTime);
    // The previous generation is only an older copy while the current pair is
    // good: the next write replaces it without further ado.
    m_previous = PairState::Unknown;
    if (out.ok()) {
        out.source = Source::Current;
        return out;
    }

    int32_t previousTime = 0;
    SaveFileContent previous = loadPair(m_prevSave, m_prevCheck, salt, initDataTimes, m_previous, previousTime);
    if (previous.ok()) {
        logWarning("the save files did not load (" + out.content.describe() +
                   "); loaded the previous generation of saved designs instead");
        out.content = std::move(previous);
        out.source = Source::Previous;
        out.initDataTime = previousTime;
        return out;
    }
    if (m_current == PairState::Damaged || m_previous == PairState::Damaged) {
        logWarning("the save files did not load (" + out.content.describe() + ")");
    }
    return out;
}

bool SaveFileStore::holdsNothing(std::string_view saveName) const {
    const std::optional<std::string> text = m_dir.readText(saveName, kMaxSaveFileBytes);
    if (!text) return !m_dir.exists(saveName);
    const SaveFileContent content = parseSaveFileText(withoutByteOrderMark(*text));
    return content.ok() && content.records.empty();
}

std::vector<std::string> SaveFileStore::setAsideDamaged(int64_t now) {
    std::vector<std::string> names;
    auto handle = [&](std::string_view saveName, std::string_view checkName, PairState& state) {
        if (state != PairState::Damaged) return;
        if (holdsNothing(saveName)) {
            // An empty store (an interrupted first start, say): nothing to keep.
            if (m_dir.remove(saveName) && m_dir.remove(checkName)) state = PairState::Unknown;
            return;
        }
        if (moveAside(saveName, checkName, now, names)) state = PairState::Unknown;
    };
    handle(kSaveFile, kCheckFile, m_current);
    handle(m_prevSave, m_prevCheck, m_previous);
    return names;
}

std::vector<std::string> SaveFileStore::takeSetAside() { return std::exchange(m_setAside, {}); }

SaveFileStore::InitCopy SaveFileStore::initCopy(std::string_view salt) const {
    InitCopy out;
    const std::optional<std::string> text = m_dir.readText(kStoreInitFileName, kMaxStoreInitFileBytes);
    if (!text) return out;
    out.intact = parseStoreInitFile(*text, salt);
    if (!out.intact) out.unchecked = uncheckedStoreInitTime(*text);
    return out;
}

bool SaveFileStore::ensureInitCopy(std::string_view salt, int32_t initDataTime) {
    if (m_initCopyWritten == initDataTime && m_dir.exists(kStoreInitFileName)) return true;
    if (initCopy(salt).intact == initDataTime) {
        m_initCopyWritten = initDataTime;
        return true;
    }
    // Durable before any save file checked with this time replaces another.
    if (!m_dir.writeText(kStoreInitFileName, storeInitFileText(salt, initDataTime), DirSync::Now)) {
        logWarning("cannot write " + std::string(kStoreInitFileName) + "; not saving");
        return false;
    }
    m_initCopyWritten = initDataTime;
    return true;
}

void SaveFileStore::rollBack(bool previousKept) {
    // The check file still holds the old check (its write failed, or the
    // rollback below restores it), so the old save file next to it makes a
    // consistent pair again.
    const bool restored = previousKept ? [&] {
        const DataDir::CopyRequest back[] = {{m_prevSave, kSaveFile, kMaxSaveFileBytes},
                                                    {m_prevCheck, kCheckFile, kMaxCheckFileBytes}};
        return m_dir.copyFiles(back);
    }()
                                       : m_dir.remove(kSaveFile) && m_dir.remove(kCheckFile) && m_dir.syncDirectory();
    m_current = restored ? (previousKept ? PairState::Consistent : PairState::Unknown) : PairState::Damaged;
}

bool SaveFileStore::moveAside(std::string_view saveName, std::string_view checkName, int64_t now,
                              std::vector<std::string>& names) const {
    const std::string base = std::string(kDamagedInfix) + stamp(now);
    // Both files of a pair get the same dated suffix, so they stay a pair.
    std::string suffix = base;
    for (int n = 2; m_dir.exists(std::string(saveName) + suffix) || m_dir.exists(std::string(checkName) + suffix);
         ++n) {
        suffix = base + "-" + std::to_string(n);
    }
    bool ok = true;
    for (std::string_view name : {saveName, checkName}) {
        if (!m_dir.exists(name)) continue;
        const std::string aside = std::string(name) + suffix;
        if (m_dir.rename(name, aside)) {
            logWarning("kept the unreadable file " + std::string(name) + " as " + aside);
            names.push_back(aside);
        } else {
            logWarning("cannot move the unreadable file " + std::string(name) + " aside; not overwriting it");
            ok = false;
        }
    }
    return ok;
}

bool SaveFileStore::write(const std::function<std::string_view()>& makeText, std::string_view salt,
                          int32_t initDataTime, int64_t now) {
    // Files removed behind our back leave nothing to keep.
    if (m_current == PairState::Consistent && !pairExists(kSaveFile, kCheckFile)) m_current = PairState::Unknown;
    if (!ensureInitCopy(salt, initDataTime)) return false;

    // Keeping the previous generation (directory syncs) runs on a helper
    // thread while this one writes the text, and the check is hashed on
    // another while the save file is written: each step takes a few
    // milliseconds for a full store. (Writing the two files at the same time
    // is slower: their fsyncs wait on each other.) A future from std::async
    // waits for its thread when destroyed, so no early return below leaves a
    // helper reading a text or a store that is gone.
    std::future<bool> kept;
    if (m_current == PairState::Consistent) {
        // From the moment the new save file replaces the current one until
        // its check is in place too, this copy is the loadable pair.
        kept = onHelper([this] {
            const DataDir::CopyRequest keep[] = {{kSaveFile, m_prevSave, kMaxSaveFileBytes},
                                                    {kCheckFile, m_prevCheck, kMaxCheckFileBytes}};
            return m_dir.copyFiles(keep);
        });
    } else {
        // The current files are not known to be good: keep them, whatever
        // they hold, before writing new ones.
        if (pairExists(kSaveFile, kCheckFile) && !moveAside(kSaveFile, kCheckFile, now, m_setAside)) return false;
        m_current = PairState::Unknown;
        if (m_previous != PairState::Consistent && pairExists(m_prevSave, m_prevCheck)) {
            if (!moveAside(m_prevSave, m_prevCheck, now, m_setAside)) return false;
            m_previous = PairState::Unknown;
        }
    }

    const std::string_view saveText = makeText();
    std::future<std::string> check =
        onHelper([saveText, salt, initDataTime] { return saveFileCheck(salt, initDataTime, saveText); });

    const bool previousKept = kept.valid();
    if (previousKept) {
        if (!kept.get()) {
            m_previous = PairState::Damaged;
            return false;
        }
        m_previous = PairState::Consistent;
    }
    // A failed atomic write leaves the old save file; a written one makes the
    // pair half new until its check is in place too. One directory sync at
    // the end covers both renames: whichever of them a crash keeps, the
    // previous generation, already durable, still loads.
    if (!m_dir.writeText(kSaveFile, saveText, DirSync::Later)) return false;
    m_current = PairState::Damaged;
    const std::string checkText = check.get();
    // After a failure from here on the caller takes its change back, so the
    // files go back to what they held: a failed save changes nothing.
    if (checkText.empty() || !m_dir.writeText(kCheckFile, checkText, DirSync::Later) || !m_dir.syncDirectory()) {
        rollBack(previousKept);
        return false;
    }
    m_current = PairState::Consistent;
    return true;
}

} // namespace brastel
