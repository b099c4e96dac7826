// The local design store: the saved-design list in memory and its mirror in
// the data directory (see save_file_store.h for how the files are kept safe).
#include "storage/save_data.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/settings.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/util.h"
#include "storage/design_record.h"
#include "storage/record_check.h"
#include "storage/save_file_store.h"
#include "storage/save_file_writer.h"
#include "storage/set_aside_files.h"
#include "storage/store_init_file.h"

namespace {

// What this process knows about the files belongs to one data directory; a
// different directory (tests, --data-dir) starts from nothing.
std::unique_ptr<brastel::SaveFileStore>& fileStoreSlot() {
    static std::unique_ptr<brastel::SaveFileStore> store;
    return store;
}

brastel::SaveFileStore* fileStore() {
    brastel::DataDir* dir = brastel::services().dataDir;
    if (!dir) return nullptr;
    auto& store = fileStoreSlot();
    if (!store || &store->dir() != dir || store->dir().root() != dir->root()) {
        store = std::make_unique<brastel::SaveFileStore>(*dir);
    }
    return store.get();
}

// The candidates for the first-start time, most trusted first: the
// preference, the copy kept beside the save files (intact, else whatever
// time a damaged copy still names), then whatever time a preferences file
// found damaged at this start still names. The save files' check is salted
// MD5 over the whole text, so a time it matches is the right one: a wrong or
// damaged preference or copy costs nothing while another holds.
std::vector<int32_t> startTimeCandidates(std::optional<int32_t> preference,
                                         const brastel::SaveFileStore::InitCopy& copy,
                                         const brastel::PrefStore& prefs, const brastel::DataDir& dir) {
    std::optional<int32_t> damagedPreference;
    if (!preference && !prefs.setAsideAs().empty()) {
        const auto text = dir.readText(prefs.setAsideAs(), brastel::PrefStore::kMaxFileBytes);
        if (text) damagedPreference = brastel::uncheckedStoreInitTime(*text);
    }
    std::vector<int32_t> out;
    for (const std::optional<int32_t>& t : {preference, copy.intact, copy.unchecked, damagedPreference}) {
        if (t && std::find(out.begin(), out.end(), *t) == out.end()) out.push_back(*t);
    }
    return out;
}

} // namespace

void util_SaveData::forgetFileState() { fileStoreSlot().reset(); }

bool util_SaveData::initData() {
    g_saveItemInfoArr.clear();
    brastel::PrefStore* prefs = brastel::services().prefs;
    brastel::SaveFileStore* store = fileStore();
    if (!prefs || !store) return false;
    const std::string_view salt = appSettings().SAVE_HASH;
    const int32_t now = util::GetUnixTimeNOW();
    brastel::StoreReport report;
    report.directory = store->dir().root();
    report.removedTempFiles = store->dir().removeLeftoverTempFiles();
    report.removedRecoveredFiles = brastel::SetAsideFiles(store->dir()).removeOldRecovered(now);

    // The first-start time is whichever candidate verifies the save files.
    const bool known = prefs->getInt(KEY_KeyInitFile, 0) != 0;
    const std::optional<int32_t> preference =
        known ? std::optional<int32_t>(prefs->getInt(KEY_KeyInitDataTime, 0)) : std::nullopt;
    const brastel::SaveFileStore::InitCopy copy = store->initCopy(salt);
    brastel::SaveFileStore::Loaded loaded =
        store->load(salt, startTimeCandidates(preference, copy, *prefs, store->dir()));
    if (loaded.ok()) {
        g_InitDataTime = loaded.initDataTime;
        g_saveItemInfoArr = std::move(loaded.content.records);
        brastel::checkRecords(g_saveItemInfoArr, "the save file");
        // The copy is repaired only with a time that verified the files.
        if (!store->ensureInitCopy(salt, g_InitDataTime))
            brastel::logWarning("cannot write the copy of the first-start time beside the save files; "
                                "the next save writes it first");
        report.loaded = loaded.source == brastel::SaveFileStore::Source::Current ? brastel::StoreReport::Loaded::Current
                                                                                 : brastel::StoreReport::Loaded::Previous;
    } else {
        // Nothing verifies. The intact copy is kept (it has a check of its
        // own, the preference has none, and neither may be replaced by a time
        // that verified nothing); with no copy, the preference; with neither,
        // this is a first start.
        g_InitDataTime = copy.intact ? *copy.intact : preference.value_or(now);
        report.loaded = known ? brastel::StoreReport::Loaded::Nothing : brastel::StoreReport::Loaded::FirstStart;
    }
    if (loaded.ok() && preference && *preference != g_InitDataTime) {
        brastel::logWarning("the preference " + std::string(KEY_KeyInitDataTime) +
                            " does not match the save files; using the copy beside them and mending the preference");
    }
    // Only files that matched nothing are set aside, at once, so the user
    // hears of them now rather than at the next save.
    report.setAside = store->setAsideDamaged(now);
    report.restoredDesigns = int(g_saveItemInfoArr.size());
    g_storeReport = report;
    // The generation that loaded becomes the current pair again, so the next
    // start is an ordinary one and the user is told only once.
    if (report.loaded == brastel::StoreReport::Loaded::Previous && !saveData()) {
        brastel::logWarning("cannot write the restored designs back as the current save files");
    }

    bool ok = loaded.ok();
    if (!known) {
        // First start on this device, or the preferences were lost and the
        // files found match the copy. On a failed first write the preferences
        // stay untouched, so the next start repeats this.
        if (!loaded.ok() && !saveData()) return false;
        ok = true;
    } else if (!ok && !report.setAside.empty()) {
        // The damaged files are kept aside; an empty store in their place
        // makes the next start a clean one.
        if (!saveData())
            brastel::logWarning("cannot write an empty store in place of the files set aside; they stay aside, "
                                "and the next save writes the store");
    }
    // The preferences follow the time that verified the files: lost or
    // wrong, they are mended now. When nothing verified, a preference that is
    // there stays as it is: only a verified time replaces a time.
    if (!known || (loaded.ok() && *preference != g_InitDataTime)) {
        prefs->setInt(KEY_KeyInitDataTime, g_InitDataTime);
        prefs->setInt(KEY_KeyInitFile, 1);
        g_storeReport.preferencesRestored = loaded.ok();
        // Saved designs mean someone has used the app here before: lost
        // preferences must not start the first-time walk-through again. 2 is
        // "walked through long ago"; 1 would mean "just ended" and move the
        // title on by itself.
        if (loaded.ok() && !g_saveItemInfoArr.empty() && prefs->getInt(KEY_TtrEnd, 0) == 0) {
            prefs->setInt(KEY_TtrEnd, 2);
        }
        if (!prefs->save()) {
            brastel::logWarning("cannot save the preferences after preparing the save files; "
                                "the next start finds the first-start time beside them");
        }
    }
    return ok;
}

brastel::StoreReport util_SaveData::takeReport() {
    brastel::StoreReport out = g_storeReport;
    g_storeReport.setAside.clear();
    g_storeReport.loaded = brastel::StoreReport::Loaded::Current;
    g_storeReport.preferencesRestored = false;
    return out;
}

bool util_SaveData::saveData() {
    brastel::SaveFileStore* store = fileStore();
    if (!store) return false;
    // The loader rejects more designs than the store's limit as damage, so
    // such a list is never written.
    if (g_saveItemInfoArr.size() > size_t(MAXSaveCnt)) return false;
    // Kept between saves: the full store is a few megabytes.
    static std::string buffer;
    const int32_t now = util::GetUnixTimeNOW();
    auto text = [now]() { return brastel::writeSaveFileText(g_saveItemInfoArr, now, buffer); };
    const bool written = store->write(text, appSettings().SAVE_HASH, g_InitDataTime, now);
    for (std::string& name : store->takeSetAside()) g_storeReport.setAside.push_back(std::move(name));
    if (!written) {
        brastel::logWarning("cannot write the save files; the designs saved before still load");
        return false;
    }
    return true;
}

bool util_SaveData::loadData() {
    g_saveItemInfoArr.clear();
    brastel::SaveFileStore* store = fileStore();
    if (!store) return false;
    brastel::SaveFileStore::Loaded loaded = store->load(appSettings().SAVE_HASH, g_InitDataTime);
    if (!loaded.ok()) return false;
    g_saveItemInfoArr = std::move(loaded.content.records);
    brastel::checkRecords(g_saveItemInfoArr, "the save file");
    return true;
}

bool util_SaveData::doSaveData() {
    if (g_saveItemInfoArr.size() >= size_t(MAXSaveCnt)) return false;
    g_saveItemInfoArr.push_back(brastel::recordFromLiveDesign());
    if (!saveData()) {
        g_saveItemInfoArr.pop_back();
        return false;
    }
    return true;
}

brastel::AddReport util_SaveData::addDesigns(std::span<const saveItemInfo> designs) {
    brastel::AddReport report;
    const size_t before = g_saveItemInfoArr.size();
    std::vector<bool> matched(before, false);
    for (const saveItemInfo& design : designs) {
        bool present = false;
        for (size_t i = 0; i < before && !present; ++i) {
            if (!matched[i] && g_saveItemInfoArr[i].sameDesign(design)) present = matched[i] = true;
        }
        if (present) {
            ++report.alreadyPresent;
        } else if (g_saveItemInfoArr.size() >= size_t(MAXSaveCnt)) {
            ++report.didNotFit;
        } else {
            g_saveItemInfoArr.push_back(design);
            ++report.added;
        }
    }
    if (report.added > 0 && !saveData()) {
        g_saveItemInfoArr.resize(before);
        report.saved = false;
        report.added = 0;
    }
    return report;
}

brastel::DesignFileError util_SaveData::exportDesign(const std::filesystem::path& path) {
    return exportDesign(path, brastel::recordFromLiveDesign());
}

brastel::DesignFileError util_SaveData::exportDesign(const std::filesystem::path& path, const saveItemInfo& design) {
    return brastel::writeDesignFile(path, brastel::DesignFileKind::Design, std::span(&design, 1),
                                    util::GetUnixTimeNOW());
}

brastel::DesignFileError util_SaveData::backup(const std::filesystem::path& path) {
    return brastel::writeDesignFile(path, brastel::DesignFileKind::Backup, g_saveItemInfoArr, util::GetUnixTimeNOW());
}

util_SaveData::RestoreResult util_SaveData::restore(const std::filesystem::path& path) {
    RestoreResult result;
    brastel::DesignFileContent content = brastel::readDesignFile(path, brastel::DesignFileKind::Backup);
    if (!content.ok()) {
        brastel::logWarning("cannot restore from " + path.string() + ": " + std::string(to_string(content.error)) +
                            (content.detail.empty() ? "" : " (" + content.detail + ")"));
        result.error = content.error;
        return result;
    }
    result.added = addDesigns(content.designs);
    return result;
}

std::vector<brastel::SetAsideFile> util_SaveData::setAsideFiles() {
    brastel::SaveFileStore* store = fileStore();
    if (!store) return {};
    return brastel::SetAsideFiles(store->dir()).list(appSettings().SAVE_HASH, g_InitDataTime);
}

brastel::AddReport util_SaveData::recoverSetAside(const brastel::SetAsideFile& file, std::span<const size_t> chosen) {
    std::vector<saveItemInfo> designs;
    for (size_t i : chosen) {
        if (i < file.content.designs.size()) designs.push_back(file.content.designs[i]);
    }
    brastel::AddReport report = addDesigns(designs);
    brastel::SaveFileStore* store = fileStore();
    if (report.saved && report.added + report.alreadyPresent > 0 && store) {
        if (!brastel::SetAsideFiles(store->dir()).markRecovered(file))
            brastel::logWarning("cannot mark " + file.saveName +
                                " as recovered; its designs are saved, and the file stays set aside instead of going after 30 days");
    }
    return report;
}

void util_SaveData::resetState() {
    g_isStart = 0;
    g_TtrEnd = 0;
    g_InitDataTime = 0;
    g_saveItemInfoArr.clear();
    forgetFileState();
}

nlohmann::json util_SaveData::dumpState() {
    return {{"g_isStart", g_isStart},
            {"g_TtrEnd", g_TtrEnd},
            {"g_InitDataTime", g_InitDataTime},
            {"count", g_saveItemInfoArr.size()}};
}

void brastel::addStoreState(ProcessStateTable& table) {
    table.add("util_SaveData", util_SaveData::resetState, [](nlohmann::json& into) {
        into["g_TtrEnd"] = util_SaveData::g_TtrEnd;
        into["g_saveItemInfoArr_count"] = util_SaveData::g_saveItemInfoArr.size();
        into["util_SaveData"] = util_SaveData::dumpState();
    });
}
