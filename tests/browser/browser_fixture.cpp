/*
 * Builds repeatable designs from a variant number, blocks writes to a directory, and gives each
 * browser test a fresh store. A design is assembled in the global live design and then copied out
 * as a record, so building one wipes whatever was being edited. Saving and reading back both go
 * through the global saved list, which listOnDisk puts back afterwards.
 */
#include "browser_fixture.h"

#include <unistd.h>

#include <fstream>

#include "core/item_info.h"
#include "core/item_sort.h"
#include "storage/design_record.h"

namespace fs = std::filesystem;

namespace brastel::browser_test {

namespace {

// With 11 entries, code 12 and variant 3 give 33 % 10 = 3, so entry 4 is taken; an empty table
// yields ID 0.
int32_t pick(int code, int variant) {
    auto table = util_ItemSort::tableFor(code);
    if (table.empty()) return 0;
    if (table.size() == 1) return table[0].itemID;
    // Skip the empty part (the first entry) so every slot shows something.
    return table[1 + size_t(variant * 7 + code) % (table.size() - 1)].itemID;
}

// t stays below 1, which keeps every channel between 0 and 1. Variant 1 with salt 12 gives 169 %
// 100, so t = 0.69, and the odd sum 13 puts blue at 0.8 instead of 0.3.
Color hue(int variant, int salt) {
    const float t = float((variant * 37 + salt * 11) % 100) / 100.0f;
    return {0.2f + 0.8f * t, 0.9f - 0.7f * t, 0.3f + 0.5f * float((variant + salt) % 2), 1};
}

} // namespace

saveItemInfo designRecord(int variant, int jewels) {
    util_ItemInfo::resetData();
    for (int code : ItemType::kArmorDrawOrder) {
        ArmorSlot& s = util_ItemInfo::armor(code);
        s.ID = pick(code, variant);
        const itemSortStr* entry = util_ItemSort::find(code, s.ID);
        s.colorType = entry ? entry->ctype : 1;
        s.Scale = entry ? entry->dScale : 1;
        s.ScaleW = s.Scale;
        s.Color1 = hue(variant, code);
        // Salts 20 apart shift t by 0.2, wrapping at 1, so the three colours of a slot differ in
        // red and green.
        s.Color2 = hue(variant, code + 20);
        s.Color3 = hue(variant, code + 40);
    }
    for (int code = 200; code <= 203; ++code) {
        util_ItemInfo::layer(code).ImgID = pick(code, variant);
        util_ItemInfo::layer(code).color = hue(variant, code);
    }
    util_ItemInfo::face(ItemType::mouth).ID = pick(ItemType::mouth, variant);
    util_ItemInfo::face(ItemType::mouth).colorType =
        util_ItemSort::find(ItemType::mouth, util_ItemInfo::face(ItemType::mouth).ID)->ctype;
    util_ItemInfo::face(ItemType::eye).ID = pick(ItemType::eye, variant);
    util_ItemInfo::face(ItemType::eyeB).ID = pick(ItemType::eyeB, variant);
    util_ItemInfo::face(ItemType::eye).Color3 = hue(variant, 3);
    // Positions run from -550 to 549 in x and from -700 to 799 in y; jewel 12 lands at (-486,
    // -64), turned by 180.
    for (int j = 0; j < jewels; ++j) {
        structJewel e;
        e.itemID = pick(ItemType::jewel, variant + j);
        e.scale = 0.6f + 0.01f * float(j % 30);
        e.pos = {-550.0f + float((j * 97) % 1100), -700.0f + float((j * 53) % 1500)};
        e.rotate = float((j * 15) % 360);
        e.itemColor1 = hue(variant, j);
        e.itemAddID = 10000 + j;
        util_ItemInfo::g_listJewel.push_back(e);
    }
    saveItemInfo r = recordFromLiveDesign();
    util_ItemInfo::resetData();
    return r;
}

WriteBlocker::WriteBlocker(fs::path dir) : m_dir(std::move(dir)), m_asRoot(::geteuid() == 0) {
    if (!m_asRoot) {
        fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
        return;
    }
    // += extends the name without a separator, so the directory moves to a sibling path; opening
    // anything below the plain file then fails.
    m_aside = m_dir;
    m_aside += ".aside";
    fs::remove_all(m_aside);
    fs::rename(m_dir, m_aside);
    std::ofstream(m_dir) << "not a directory";
}

WriteBlocker::~WriteBlocker() {
    if (!m_asRoot) {
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::replace);
        return;
    }
    // The plain file has to go first, as a directory cannot be renamed over it.
    fs::remove(m_dir);
    fs::rename(m_aside, m_dir);
}

void BrowserTest::SetUp() {
    m_root = fs::path(::testing::TempDir()) /
             ("browser_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(m_root);
    m_services = std::make_unique<ScopedServices>(m_root);
    appSettings() = AppSettings::defaults();
    ui::setSpriteLoader(&m_sprites);
    util_ItemInfo::resetData();
    util_SaveData::forgetFileState();
    ASSERT_TRUE(util_SaveData::initData());
}

void BrowserTest::TearDown() {
    util_SaveData::forgetFileState();
    util_SaveData::g_saveItemInfoArr.clear();
    util_ItemInfo::resetData();
    ui::applyPendingDestroys();
    // The loader is a member of the fixture, so the global pointer to it is cleared before the
    // fixture dies.
    ui::setSpriteLoader(nullptr);
    m_services.reset();
    fs::remove_all(m_root);
}

void BrowserTest::saveDesigns(int count, int jewels) {
    util_SaveData::g_saveItemInfoArr.clear();
    for (int i = 0; i < count; ++i) util_SaveData::g_saveItemInfoArr.push_back(designRecord(i, jewels));
    ASSERT_TRUE(util_SaveData::saveData());
}

std::vector<saveItemInfo> BrowserTest::listOnDisk() {
    const std::vector<saveItemInfo> inMemory = util_SaveData::g_saveItemInfoArr;
    util_SaveData::forgetFileState();
    EXPECT_TRUE(util_SaveData::loadData());
    std::vector<saveItemInfo> onDisk = util_SaveData::g_saveItemInfoArr;
    util_SaveData::g_saveItemInfoArr = inMemory;
    return onDisk;
}

} // namespace brastel::browser_test
