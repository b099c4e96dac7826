// The local design store through util_SaveData: first start, save and load
// through the live design, rejected files, and what survives crashes and
// damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/settings.h"
#include "platform/md5.h"
#include "platform/services.h"
#include "storage/design_record.h"
#include "storage/save_data.h"
#include "storage/save_file_check.h"
#include "storage/save_file_writer.h"
#include "storage/store_init_file.h"
#include "wire/fixed_point.h"
#include "store_test_support.h"

using namespace brastel;
namespace fs = std::filesystem;

namespace {

using namespace store_test;

class SaveData : public StoreTest {};

} // namespace

TEST_F(SaveData, FirstStartWritesTheEmptyStoreAndItsCheck) {
    ASSERT_TRUE(util_SaveData::initData());
    const std::string text = readFile(file(kSave));
    EXPECT_EQ(text, R"({"unixtime":1700000000,"saveCnt":0})");
    EXPECT_EQ(readFile(file(kCheck)), md5Hex("bR4st3lSav3Hash18c1700000000" + text));
    EXPECT_EQ(util_SaveData::g_InitDataTime, kFirstStart);
    EXPECT_TRUE(util_SaveData::g_saveItemInfoArr.empty());

    m_services->reloadPrefs();
    EXPECT_EQ(services().prefs->getInt("strKeyInitFile"), 1);
    EXPECT_EQ(services().prefs->getInt("strKeyInitDataTime"), kFirstStart);
    EXPECT_EQ(services().prefs->getInt("strKeyTtrEnd"), 0) << "a new user gets the walk-through";

    // The next start loads the empty store; its time stays the first start's.
    m_services->clock().advance(3600);
    EXPECT_TRUE(restart());
    EXPECT_TRUE(util_SaveData::g_saveItemInfoArr.empty());
    EXPECT_EQ(util_SaveData::g_InitDataTime, kFirstStart);
}

TEST_F(SaveData, TheSaltIsTheSetting) {
    appSettings().SAVE_HASH = "AnotherSalt18chars";
    ASSERT_TRUE(util_SaveData::initData());
    EXPECT_EQ(readFile(file(kCheck)), md5Hex("AnotherSalt18chars1700000000" + readFile(file(kSave))));
}

TEST_F(SaveData, DesignsSurviveSaveLoadAndReturnToTheLiveDesign) {
    ASSERT_TRUE(util_SaveData::initData());
    struct Case {
        int jewels;
    } cases[] = {{60}, {0}, {1}};
    std::vector<saveItemInfo> saved;
    for (const Case& c : cases) {
        editLiveDesign(c.jewels, int(saved.size()));
        ASSERT_TRUE(util_SaveData::doSaveData()) << c.jewels;
        saved.push_back(util_SaveData::g_saveItemInfoArr.back());
    }
    m_services->clock().advance(60);
    ASSERT_TRUE(restart());
    ASSERT_EQ(util_SaveData::g_saveItemInfoArr.size(), saved.size());

    for (size_t i = 0; i < saved.size(); ++i) {
        const int jewels = cases[i].jewels;
        const saveItemInfo& rec = util_SaveData::g_saveItemInfoArr[i];
        EXPECT_TRUE(rec.sameDesign(saved[i])) << "design " << i;
        EXPECT_EQ(rec.jitemCnt, jewels);
        EXPECT_EQ(rec.goodCnt + rec.chkGood + rec.dlcnt, 0);
        EXPECT_EQ(rec.infoNo, 0);

        // Back into the live design, the way a loaded design is shown.
        util_ItemInfo::resetData();
        applyRecordFields(rec);
        util_ItemInfo::g_listJewel.clear();
        for (int j = 0; j < rec.jitemCnt; ++j) {
            util_ItemInfo::g_listJewel.push_back(jewelFromRecord((*rec.structJewelArr)[size_t(j)], j, 1 + j));
        }
        forEachLiveField([&](const RecordField& f, LiveValueRef live) {
            if (auto* n = std::get_if<int32_t*>(&live)) {
                EXPECT_EQ(**n, rec.*f.member) << f.name;
            } else {
                EXPECT_EQ(*std::get<float*>(live), fromFixed(rec.*f.member)) << f.name;
            }
        });
        EXPECT_EQ(util_ItemInfo::armor(12).LR, 1);
        EXPECT_EQ(util_ItemInfo::face(ItemType::mouth).ID, 400000 + int(i) % 3);
        EXPECT_EQ(util_ItemInfo::armor(4).rotate, fromFixed(toFixed(33.5f)));
        ASSERT_EQ(util_ItemInfo::g_listJewel.size(), size_t(jewels));
        for (int j = 0; j < jewels; ++j) {
            const structJewel& got = util_ItemInfo::g_listJewel[size_t(j)];
            const structJewel want = jewel(j);
            EXPECT_EQ(got.itemID, want.itemID);
            EXPECT_EQ(got.rotate, fromFixed(toFixed(want.rotate))) << j;
            EXPECT_EQ(got.pos.x, fromFixed(toFixed(want.pos.x))) << j;
            EXPECT_EQ(got.pos.y, fromFixed(toFixed(want.pos.y))) << j;
            EXPECT_EQ(got.indexPos, j);
        }
    }
}

TEST_F(SaveData, FullStoreRefusesAnotherDesign) {
    ASSERT_TRUE(util_SaveData::initData());
    editLiveDesign(2);
    util_SaveData::g_saveItemInfoArr.assign(size_t(util_SaveData::MAXSaveCnt), recordFromLiveDesign());
    ASSERT_TRUE(util_SaveData::saveData());
    EXPECT_FALSE(util_SaveData::doSaveData());
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), size_t(util_SaveData::MAXSaveCnt));
    ASSERT_TRUE(restart());
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), size_t(util_SaveData::MAXSaveCnt));
}

// With no older generation to fall back to, any change to the pair or to the
// first-start time is a failed load with an empty list.
TEST_F(SaveData, ChangedFilesAreRejected) {
    ASSERT_TRUE(util_SaveData::initData());
    editLiveDesign(3);
    ASSERT_TRUE(util_SaveData::doSaveData());
    const std::string text = readFile(file(kSave));
    const std::string check = readFile(file(kCheck));
    std::string upper = check;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    std::string tampered = text;
    tampered.replace(tampered.find("\"si0lipID\":400000"), 17, "\"si0lipID\":400001");

    struct Case {
        const char* what;
        std::string text, check;
        int32_t initTimeShift;
    } cases[] = {
        {"tampered value", tampered, check, 0},
        {"upper-case check", text, upper, 0},
        {"changed first-start time (the preference and its copy)", text, check, 1},
        {"missing check", text, "", 0},
    };
    for (const Case& c : cases) {
        fs::remove(file(kSave + ".prev"));
        fs::remove(file(kCheck + ".prev"));
        writeFile(file(kSave), c.text);
        if (c.check.empty()) {
            fs::remove(file(kCheck));
        } else {
            writeFile(file(kCheck), c.check);
        }
        services().prefs->setInt("strKeyInitDataTime", int32_t(kFirstStart) + c.initTimeShift);
        ASSERT_TRUE(services().prefs->save());
        writeFile(file("FILENAME_INITDATA"),
                  storeInitFileText(appSettings().SAVE_HASH, int32_t(kFirstStart) + c.initTimeShift));
        EXPECT_FALSE(restart()) << c.what;
        EXPECT_TRUE(util_SaveData::g_saveItemInfoArr.empty()) << c.what;
        // Restore the good pair for the next case.
        writeFile(file(kSave), text);
        writeFile(file(kCheck), check);
        services().prefs->setInt("strKeyInitDataTime", int32_t(kFirstStart));
        ASSERT_TRUE(services().prefs->save());
        EXPECT_TRUE(restart()) << c.what;
        EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), 1u) << c.what;
    }
}

// A damaged current pair falls back to the last consistent one: losing the
// latest change, never everything.
TEST_F(SaveData, DamagedCurrentPairFallsBackToThePreviousGeneration) {
    ASSERT_TRUE(util_SaveData::initData());
    editLiveDesign(1);
    ASSERT_TRUE(util_SaveData::doSaveData());
    editLiveDesign(60, 1);
    ASSERT_TRUE(util_SaveData::doSaveData()); // previous generation: one design
    const std::string good = readFile(file(kSave));

    struct Case {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"truncated save file", [&] { writeFile(file(kSave), good.substr(0, good.size() / 3)); }},
        {"save file gone", [&] { fs::remove(file(kSave)); }},
        {"check file gone", [&] { fs::remove(file(kCheck)); }},
        {"check in upper case", [&] {
             std::string c = readFile(file(kCheck));
             for (char& ch : c) ch = char(std::toupper(static_cast<unsigned char>(ch)));
             writeFile(file(kCheck), c);
         }},
    };
    for (const Case& c : cases) {
        fs::copy_file(file(kSave), file("good-save"), fs::copy_options::overwrite_existing);
        fs::copy_file(file(kCheck), file("good-check"), fs::copy_options::overwrite_existing);
        c.damage();
        EXPECT_TRUE(restart()) << c.what;
        EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), 1u) << c.what;
        fs::rename(file("good-save"), file(kSave));
        fs::rename(file("good-check"), file(kCheck));
        ASSERT_TRUE(restart()) << c.what;
        EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), 2u) << c.what;
    }
}

// A crash after the new save file is in place but before its check: the
// previous generation still loads, and the interrupted write's temp files
// are ignored.
TEST_F(SaveData, CrashBetweenTheTwoFilesKeepsThePreviousDesigns) {
    ASSERT_TRUE(util_SaveData::initData());
    editLiveDesign(5);
    ASSERT_TRUE(util_SaveData::doSaveData());
    const std::string savedText = readFile(file(kSave));

    // What saveData does for a second design, stopped before the check is
    // written: the previous generation is refreshed, the save file replaced.
    fs::copy_file(file(kSave), file(kSave + ".prev"), fs::copy_options::overwrite_existing);
    fs::copy_file(file(kCheck), file(kCheck + ".prev"), fs::copy_options::overwrite_existing);
    std::vector<saveItemInfo> two = {util_SaveData::g_saveItemInfoArr[0], util_SaveData::g_saveItemInfoArr[0]};
    writeFile(file(kSave), writeSaveFileText(two, int32_t(kFirstStart + 5)));
    writeFile(file(kCheck + ".tmp"), "half a check");
    writeFile(file(kSave + ".tmp"), "{\"unixtime\":17");

    ASSERT_TRUE(restart());
    ASSERT_EQ(util_SaveData::g_saveItemInfoArr.size(), 1u);
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr[0].jitemCnt, 5);

    // The next save starts from what loaded and leaves a consistent pair.
    editLiveDesign(0);
    ASSERT_TRUE(util_SaveData::doSaveData());
    ASSERT_TRUE(restart());
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), 2u);
    EXPECT_EQ(readFile(file(kSave + ".prev")), savedText);
}

// The check's write fails after the save file's succeeded (its temp name is
// taken by a directory): saveData reports failure, doSaveData takes its
// design back, and the designs saved before still load.
TEST_F(SaveData, FailedCheckWriteLosesNothing) {
    ASSERT_TRUE(util_SaveData::initData());
    editLiveDesign(2);
    ASSERT_TRUE(util_SaveData::doSaveData());

    fs::create_directories(file(kCheck + ".tmp") / "blocker");
    editLiveDesign(3, 1);
    EXPECT_FALSE(util_SaveData::doSaveData());
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), 1u);
    fs::remove_all(file(kCheck + ".tmp"));

    ASSERT_TRUE(restart());
    ASSERT_EQ(util_SaveData::g_saveItemInfoArr.size(), 1u);
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr[0].jitemCnt, 2);
}

TEST_F(SaveData, FailedSaveFileWriteLeavesTheFilesAlone) {
    ASSERT_TRUE(util_SaveData::initData());
    editLiveDesign(2);
    ASSERT_TRUE(util_SaveData::doSaveData());
    const std::string text = readFile(file(kSave));

    fs::create_directories(file(kSave + ".tmp") / "blocker");
    editLiveDesign(3, 1);
    EXPECT_FALSE(util_SaveData::doSaveData());
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), 1u);
    EXPECT_EQ(readFile(file(kSave)), text);
    fs::remove_all(file(kSave + ".tmp"));

    // Still consistent: the next save rotates normally, nothing is moved aside.
    ASSERT_TRUE(util_SaveData::doSaveData());
    EXPECT_TRUE(filesStartingWith(kSave + ".damaged").empty());
    ASSERT_TRUE(restart());
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), 2u);
}

// Files that failed to load are set aside under dated names at start-up, both
// files of a pair with the same name, and the report says so.
TEST_F(SaveData, FilesThatFailedToLoadAreSetAsideAtStart) {
    ASSERT_TRUE(util_SaveData::initData());
    editLiveDesign(4);
    ASSERT_TRUE(util_SaveData::doSaveData());
    ASSERT_TRUE(util_SaveData::doSaveData());
    const std::string check = readFile(file(kCheck));
    const std::string prevText = readFile(file(kSave + ".prev"));
    std::string damaged = readFile(file(kSave));
    damaged[damaged.size() / 2] ^= 1;
    writeFile(file(kSave), damaged);
    writeFile(file(kCheck + ".prev"), "0123456789abcdef0123456789abcdef");

    m_services->clock().set(1767090000); // 2025-12-30 10:20:00
    EXPECT_FALSE(restart());
    EXPECT_TRUE(util_SaveData::g_saveItemInfoArr.empty());
    const std::string stamp = ".damaged-20251230-102000";
    EXPECT_EQ(readFile(file(kSave + stamp)), damaged);
    EXPECT_EQ(readFile(file(kCheck + stamp)), check);
    EXPECT_EQ(readFile(file(kSave + ".prev" + stamp)), prevText);
    EXPECT_EQ(readFile(file(kCheck + ".prev" + stamp)), "0123456789abcdef0123456789abcdef");
    const StoreReport report = util_SaveData::takeReport();
    EXPECT_EQ(report.loaded, StoreReport::Loaded::Nothing);
    EXPECT_TRUE(report.needsNotice());
    EXPECT_EQ(report.directory, m_root);
    EXPECT_EQ(report.setAside, (std::vector<std::string>{kSave + stamp, kCheck + stamp, kSave + ".prev" + stamp,
                                                         kCheck + ".prev" + stamp}));
    EXPECT_FALSE(util_SaveData::takeReport().needsNotice()) << "told once";

    // An empty store took their place, so the next start is a clean one.
    ASSERT_TRUE(restart());
    EXPECT_FALSE(util_SaveData::takeReport().needsNotice());

    // A second failure in the same second does not overwrite the first.
    editLiveDesign(1);
    ASSERT_TRUE(util_SaveData::doSaveData());
    writeFile(file(kCheck), "garbage");
    fs::remove(file(kSave + ".prev"));
    fs::remove(file(kCheck + ".prev"));
    EXPECT_FALSE(restart());
    EXPECT_EQ(readFile(file(kCheck + stamp + "-2")), "garbage");
    EXPECT_EQ(readFile(file(kCheck + stamp)), check);
}

// The previous generation that a load fell back to is the good copy: it
// stays, only the damaged current pair is moved aside.
TEST_F(SaveData, FallbackKeepsThePreviousGenerationAndMovesTheDamagedPair) {
    ASSERT_TRUE(util_SaveData::initData());
    editLiveDesign(4);
    ASSERT_TRUE(util_SaveData::doSaveData());
    const std::string prevText = readFile(file(kSave + ".prev"));
    writeFile(file(kCheck), "not a check");
    ASSERT_TRUE(restart());
    ASSERT_TRUE(util_SaveData::g_saveItemInfoArr.empty()); // the previous generation: the empty store

    editLiveDesign(2);
    ASSERT_TRUE(util_SaveData::doSaveData());
    EXPECT_EQ(filesStartingWith(kCheck + ".damaged").size(), 1u);
    EXPECT_EQ(filesStartingWith(kSave + ".damaged").size(), 1u);
    EXPECT_TRUE(filesStartingWith(kSave + ".prev.damaged").empty());
    EXPECT_EQ(readFile(file(kSave + ".prev")), prevText);
    ASSERT_TRUE(restart());
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), 1u);
}

// Files that match nothing on a first start (the preferences and the copy of
// the first-start time both lost) are set aside, not replaced.
TEST_F(SaveData, FirstStartSetsAsideFilesThatMatchNothing) {
    ASSERT_TRUE(util_SaveData::initData());
    editLiveDesign(3);
    ASSERT_TRUE(util_SaveData::doSaveData());
    const std::string text = readFile(file(kSave));
    fs::remove(file("prefs.json"));
    fs::remove(file("FILENAME_INITDATA"));

    m_services->clock().set(1767090000);
    ASSERT_TRUE(restart());
    EXPECT_TRUE(util_SaveData::g_saveItemInfoArr.empty());
    EXPECT_EQ(readFile(file(kSave + ".damaged-20251230-102000")), text);
    EXPECT_EQ(readFile(file(kSave)), R"({"unixtime":1767090000,"saveCnt":0})");
    const StoreReport report = util_SaveData::takeReport();
    EXPECT_EQ(report.loaded, StoreReport::Loaded::FirstStart);
    EXPECT_EQ(report.setAside.size(), 2u);
    EXPECT_TRUE(report.needsNotice());
}

// The first write failed after the copy of the first-start time was in
// place: the next start tries again with that time, the preferences still
// untouched until it succeeds.
TEST_F(SaveData, FailedFirstStartLeavesThePreferencesUntouched) {
    fs::create_directories(file(kSave + ".tmp") / "blocker");
    EXPECT_FALSE(util_SaveData::initData());
    m_services->reloadPrefs();
    EXPECT_FALSE(services().prefs->hasKey("strKeyInitFile"));
    EXPECT_FALSE(services().prefs->hasKey("strKeyInitDataTime"));

    fs::remove_all(file(kSave + ".tmp"));
    m_services->clock().advance(10);
    ASSERT_TRUE(restart());
    EXPECT_EQ(util_SaveData::g_InitDataTime, kFirstStart);
    EXPECT_EQ(services().prefs->getInt("strKeyInitDataTime"), kFirstStart);
}

TEST_F(SaveData, SaveDataNeverChangesTheList) {
    ASSERT_TRUE(util_SaveData::initData());
    editLiveDesign(7);
    ASSERT_TRUE(util_SaveData::doSaveData());
    ASSERT_TRUE(util_SaveData::doSaveData());
    const auto before = util_SaveData::g_saveItemInfoArr;
    // A delete as the saved-design browser does it.
    util_SaveData::g_saveItemInfoArr.erase(util_SaveData::g_saveItemInfoArr.begin());
    ASSERT_TRUE(util_SaveData::saveData());
    ASSERT_EQ(util_SaveData::g_saveItemInfoArr.size(), 1u);
    EXPECT_TRUE(util_SaveData::g_saveItemInfoArr[0].sameDesign(before[1]));
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr[0].structJewelArr, before[1].structJewelArr);
}

// Each save keeps the pair it replaces as the previous generation, and later
// writes of the current files never reach into that copy (it shares the
// file's storage until the atomic replace).
TEST_F(SaveData, EachSaveKeepsThePairItReplaces) {
    ASSERT_TRUE(util_SaveData::initData());
    std::vector<std::pair<std::string, std::string>> pairs = {{readFile(file(kSave)), readFile(file(kCheck))}};
    for (int n = 1; n <= 3; ++n) {
        m_services->clock().advance(1);
        editLiveDesign(n);
        ASSERT_TRUE(util_SaveData::doSaveData());
        pairs.emplace_back(readFile(file(kSave)), readFile(file(kCheck)));
        EXPECT_EQ(readFile(file(kSave + ".prev")), pairs[size_t(n) - 1].first) << n;
        EXPECT_EQ(readFile(file(kCheck + ".prev")), pairs[size_t(n) - 1].second) << n;
        EXPECT_NE(pairs[size_t(n)].first, pairs[size_t(n) - 1].first) << n;
    }
    EXPECT_TRUE(filesStartingWith(kSave + ".damaged").empty());
}

TEST(DataDirReadAhead, PaddedReadLeavesZeroedRoomAfterTheText) {
    const fs::path root = fs::path(::testing::TempDir()) / "data_dir_read_ahead";
    fs::create_directories(root);
    DataDir dir(root);
    for (size_t size : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(65537)}) {
        std::string text(size, 'x');
        for (size_t i = 0; i < size; ++i) text[i] = char('a' + i % 26);
        ASSERT_TRUE(dir.writeText("f", text));
        auto got = dir.readTextPadded("f", 64, size);
        ASSERT_TRUE(got) << size;
        EXPECT_EQ(*got, text) << size;
        ASSERT_GE(got->capacity() - got->size(), 64u) << size;
        for (size_t i = 0; i < 64; ++i) EXPECT_EQ(got->data()[got->size() + i], '\0') << size << "+" << i;
    }
    EXPECT_FALSE(dir.readTextPadded("missing", 64, 100));
    EXPECT_FALSE(dir.readTextPadded(".", 64, 100)); // a directory is not a file
    fs::remove_all(root);
}
