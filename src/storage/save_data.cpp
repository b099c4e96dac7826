#include "storage/save_data.h"

// Placeholder until the store lands: nothing is persisted yet.
bool util_SaveData::initData() {
    g_saveItemInfoArr.clear();
    return true;
}
bool util_SaveData::saveData() { return false; }
bool util_SaveData::loadData() {
    g_saveItemInfoArr.clear();
    return false;
}
bool util_SaveData::doSaveData() { return false; }
