// What the store's tests share: a temp data directory with its services, a
// restart as a new process would do it, and live designs unlike the defaults.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/item_info.h"
#include "core/item_sort.h"
#include "core/settings.h"
#include "platform/services.h"
#include "endless_files.h"
#include "storage/save_data.h"

namespace store_test {

namespace fs = std::filesystem;
using namespace brastel;

constexpr int64_t kFirstStart = 1700000000;
inline const std::string kSave = "FILENAME_SAVEDATA";
inline const std::string kCheck = "FILENAME_CHK";

inline structJewel jewel(int i) {
    structJewel j;
    j.itemID = 100000 + i;
    j.itemColortype = 1;
    j.scale = 0.5f + 0.01f * float(i);
    j.pos = {-700.25f + 20.0f * float(i), 1000.5f - 30.0f * float(i)};
    j.rotate = float((i * 7) % 360) - 90.0f;
    j.itemColor1 = {0.25f, 0.5f, float(i) / 60.0f, 1};
    j.itemColor2 = {0.125f, 0, 1, 1};
    j.itemAddID = 500 + i;
    return j;
}

// Gives the live design values unlike the defaults in every kind of field,
// each within what the editors can make (loaded records are checked).
inline void editLiveDesign(int jewels, int variant = 0) {
    util_ItemInfo::resetData();
    const float v = float(variant);
    util_ItemInfo::face(ItemType::skin).Color1 = {0.9f, 0.1f, 0.3f, 1};
    util_ItemInfo::layer(202) = {300006, 1, {0.2f, 0.4f, 0.6f, 1}};
    util_ItemInfo::face(ItemType::mouth).ID = 400000 + variant % 3;
    // As a pick sets it: the colour type the mouth's artwork has.
    util_ItemInfo::face(ItemType::mouth).colorType = util_ItemSort::find(ItemType::mouth, 400000 + variant % 3)->ctype;
    util_ItemInfo::face(ItemType::mouth).Y = 515.5f;
    util_ItemInfo::face(ItemType::eye).rotate = -12.3456789f;
    util_ItemInfo::face(ItemType::eyeB).X = -60.25f;
    util_ItemInfo::face(ItemType::eye).Color4 = {0.5f, 0.75f, 1, 1};
    ArmorSlot& head = util_ItemInfo::armor(12);
    head.ID = 80004;
    head.colorType = 2; // the two colour layers of 80004
    head.Scale = 0.5f + 0.02f * v;
    head.LR = 1;
    ArmorSlot& shoulder = util_ItemInfo::armor(4);
    shoulder.ID = 30002;
    shoulder.rotate = 33.5f;
    shoulder.X = 310.75f;
    shoulder.ScaleW = 0.8f;
    shoulder.Color3 = {0.01f, 0.02f, 0.03f, 1};
    for (int i = 0; i < jewels; ++i) util_ItemInfo::g_listJewel.push_back(jewel(i));
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Parameterised tests are named "Name/0".
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id keeps test runs of other checkouts on this machine
        // (the fault test's /dev/shm is shared) out of each other's way.
        m_root = baseDir() / ("store_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        m_services = std::make_unique<ScopedServices>(m_root, kFirstStart);
        appSettings() = AppSettings::defaults();
        util_ItemInfo::resetData();
        util_SaveData::g_saveItemInfoArr.clear();
        util_SaveData::forgetFileState();
    }
    // Where the test's data directory is made.
    virtual fs::path baseDir() const { return fs::path(::testing::TempDir()); }

    void TearDown() override {
        util_SaveData::forgetFileState();
        util_SaveData::g_saveItemInfoArr.clear();
        util_ItemInfo::resetData();
        m_services.reset();
        fs::remove_all(m_root);
    }

    // The app starting again: nothing in memory but what the files hold.
    bool restart() {
        util_SaveData::forgetFileState();
        util_SaveData::g_saveItemInfoArr = {saveItemInfo{}}; // must be replaced
        m_services->reloadPrefs();
        return util_SaveData::initData();
    }

    fs::path file(std::string_view name) const { return m_root / std::string(name); }

    // Files of the data directory whose names start with `prefix`.
    std::vector<std::string> filesStartingWith(std::string_view prefix) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(m_root)) {
            std::string n = e.path().filename().string();
            if (n.rfind(prefix, 0) == 0) out.push_back(n);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path m_root;
    std::unique_ptr<ScopedServices> m_services;
};


} // namespace store_test
