// The local design store: the saved-design list in memory and its mirror in
// the data directory (see save_file_store.h for how the files are kept safe).
#include "storage/save_data.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "core/settings.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/util.h"
#include "storage/design_record.h"
#include "storage/save_file_store.h"
#include "storage/save_file_writer.h"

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

} // namespace

void util_SaveData::forgetFileState() { fileStoreSlot().reset(); }

bool util_SaveData::initData() {
    g_saveItemInfoArr.clear();
    brastel::PrefStore* prefs = brastel::services().prefs;
    if (!prefs) return false;
    if (prefs->getInt(KEY_KeyInitFile, 0) != 0) {
        g_InitDataTime = prefs->getInt(KEY_KeyInitDataTime, 0);
        return loadData();
    }
    // First start on this device: an empty store with a new first-start time.
    // On failure the preferences stay untouched, so the next start repeats
    // this with a new time.
    g_InitDataTime = util::GetUnixTimeNOW();
    if (!saveData()) return false;
    prefs->setInt(KEY_KeyInitDataTime, g_InitDataTime);
    prefs->setInt(KEY_KeyInitFile, 1);
    if (!prefs->save()) {
        brastel::logWarning("cannot save the preferences after creating the save files; "
                            "the next start will create them again and keep these under dated names");
    }
    return true;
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
    if (!store->write(text, appSettings().SAVE_HASH, g_InitDataTime, now)) {
        brastel::logWarning("cannot write the save files; the designs saved before still load");
        return false;
    }
    return true;
}

bool util_SaveData::loadData() {
    g_saveItemInfoArr.clear();
    brastel::SaveFileStore* store = fileStore();
    if (!store) return false;
    brastel::SaveFileContent content = store->load(appSettings().SAVE_HASH, g_InitDataTime);
    if (!content.ok()) return false;
    g_saveItemInfoArr = std::move(content.records);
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
