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

} // namespace

bool SaveFileStore::pairExists(std::string_view saveName, std::string_view checkName) const {
    return m_dir.exists(saveName) || m_dir.exists(checkName);
}

SaveFileContent SaveFileStore::loadPair(std::string_view saveName, std::string_view checkName,
                                        std::string_view salt, int32_t initDataTime, PairState& state) const {
    // A file that cannot be read counts as empty text, as does a missing one.
    const std::string check = m_dir.readText(checkName).value_or(std::string());
    const std::string text = m_dir.readText(saveName).value_or(std::string());
    SaveFileContent content = loadSaveFiles(text, check, salt, initDataTime, Hashing::Alongside);
    if (content.ok()) {
        state = PairState::Consistent;
    } else {
        state = pairExists(saveName, checkName) ? PairState::Damaged : PairState::Unknown;
    }
    return content;
}

SaveFileContent SaveFileStore::load(std::string_view salt, int32_t initDataTime) {
    m_loadedPrevious = false;
    SaveFileContent current = loadPair(kSaveFile, kCheckFile, salt, initDataTime, m_current);
    // The previous generation is only an older copy while the current pair is
    // good: the next write replaces it without further ado.
    m_previous = PairState::Unknown;
    if (current.ok()) return current;

    SaveFileContent previous = loadPair(m_prevSave, m_prevCheck, salt, initDataTime, m_previous);
    if (previous.ok()) {
        m_loadedPrevious = true;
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

bool SaveFileStore::write(std::string_view saveText, std::string_view salt, int32_t initDataTime, int64_t now) {
    // The check is hashed on a helper thread while this one keeps the
    // previous generation and writes the save file; both take a few
    // milliseconds for a full store. (Writing the two files at the same time
    // is slower: their fsyncs wait on each other.) A future from std::async
    // waits for its thread when destroyed, so no early return below leaves
    // the hash reading a text that is gone.
    std::future<std::string> check;
    auto hash = [saveText, salt, initDataTime] { return saveFileCheck(salt, initDataTime, saveText); };
    try {
        check = std::async(std::launch::async, hash);
    } catch (const std::system_error&) {
        check = std::async(std::launch::deferred, hash); // no thread to spare: hash in turn
    }

    // Files removed behind our back leave nothing to keep.
    if (m_current == PairState::Consistent && !pairExists(kSaveFile, kCheckFile)) m_current = PairState::Unknown;
    if (m_current == PairState::Consistent) {
        // Keep the pair that is about to be replaced as the previous
        // generation. From here until the new check is in place, that copy
        // is the loadable pair.
        const DataDir::CopyRequest keep[] = {{kSaveFile, m_prevSave}, {kCheckFile, m_prevCheck}};
        if (!m_dir.copyFiles(keep)) {
            m_previous = PairState::Damaged;
            return false;
        }
        m_previous = PairState::Consistent;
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

    // A failed atomic write leaves the old save file; a written one makes the
    // pair half new until its check is in place too.
    if (!m_dir.writeText(kSaveFile, saveText)) return false;
    m_current = PairState::Damaged;
    const std::string checkText = check.get();
    if (checkText.empty() || !m_dir.writeText(kCheckFile, checkText)) return false;
    m_current = PairState::Consistent;
    return true;
}

} // namespace brastel
