#include "storage/save_file_store.h"

#include <ctime>
#include <future>
#include <system_error>

#include "platform/log.h"
#include "storage/save_file_check.h"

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
                                        std::string_view salt, int32_t initDataTime, PairState& state) const {
    // A file that cannot be read counts as empty text, as does a missing one.
    const std::string check = m_dir.readText(checkName).value_or(std::string());
    // Read with room for the parser to read ahead, so the text is parsed in
    // place rather than copied.
    const std::optional<std::string> text = m_dir.readTextPadded(saveName, kSaveFileReadAhead);
    SaveFileContent content = text ? loadSaveFiles(*text, check, salt, initDataTime, Hashing::Alongside,
                                                   text->capacity() - text->size())
                                   : loadSaveFiles({}, check, salt, initDataTime);
    if (content.ok()) {
        state = PairState::Consistent;
    } else {
        state = pairExists(saveName, checkName) ? PairState::Damaged : PairState::Unknown;
    }
    return content;
}

SaveFileContent SaveFileStore::load(std::string_view salt, int32_t initDataTime) {
    SaveFileContent current = loadPair(kSaveFile, kCheckFile, salt, initDataTime, m_current);
    // The previous generation is only an older copy while the current pair is
    // good: the next write replaces it without further ado.
    m_previous = PairState::Unknown;
    if (current.ok()) return current;

    SaveFileContent previous = loadPair(m_prevSave, m_prevCheck, salt, initDataTime, m_previous);
    if (previous.ok()) {
        logWarning("the save files did not load (" + current.describe() +
                   "); loaded the previous generation of saved designs instead");
        return previous;
    }
    if (m_current == PairState::Damaged || m_previous == PairState::Damaged) {
        logWarning("the save files did not load (" + current.describe() +
                   "); they will be kept under dated names before anything is saved");
    }
    return current;
}

bool SaveFileStore::moveAside(std::string_view saveName, std::string_view checkName, int64_t now) const {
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
            const DataDir::CopyRequest keep[] = {{kSaveFile, m_prevSave}, {kCheckFile, m_prevCheck}};
            return m_dir.copyFiles(keep);
        });
    } else {
        // The current files are not known to be good: keep them, whatever
        // they hold, before writing new ones.
        if (pairExists(kSaveFile, kCheckFile) && !moveAside(kSaveFile, kCheckFile, now)) return false;
        m_current = PairState::Unknown;
        if (m_previous != PairState::Consistent && pairExists(m_prevSave, m_prevCheck)) {
            if (!moveAside(m_prevSave, m_prevCheck, now)) return false;
            m_previous = PairState::Unknown;
        }
    }

    const std::string_view saveText = makeText();
    std::future<std::string> check =
        onHelper([saveText, salt, initDataTime] { return saveFileCheck(salt, initDataTime, saveText); });

    if (kept.valid()) {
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
    if (checkText.empty() || !m_dir.writeText(kCheckFile, checkText, DirSync::Later)) {
        m_dir.syncDirectory();
        return false;
    }
    if (!m_dir.syncDirectory()) return false;
    m_current = PairState::Consistent;
    return true;
}

} // namespace brastel
