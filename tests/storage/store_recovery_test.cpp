// Recovering designs: lost preferences, a damaged current file, the files
// set aside and what can still be read from them, and the housekeeping at
// start-up (interrupted writes, old recovered files, damaged preferences).
#include <gtest/gtest.h>

#include <random>

#include "storage/design_record.h"
#include "storage/save_file_salvage.h"
#include "storage/save_file_writer.h"
#include "storage/store_init_file.h"
#include "store_test_support.h"

using namespace store_test;

namespace {

class StoreRecovery : public StoreTest {
protected:
    // Saves `count` different designs through the live design.
    std::vector<saveItemInfo> saveDesigns(int count) {
        std::vector<saveItemInfo> saved;
        for (int i = 0; i < count; ++i) {
            editLiveDesign(i * 20, i);
            EXPECT_TRUE(util_SaveData::doSaveData()) << i;
            saved.push_back(util_SaveData::g_saveItemInfoArr.back());
        }
        return saved;
    }

    void expectStoreHolds(const std::vector<saveItemInfo>& want) {
        ASSERT_EQ(util_SaveData::g_saveItemInfoArr.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_TRUE(util_SaveData::g_saveItemInfoArr[i].sameDesign(want[i])) << "design " << i;
        }
    }

    // Back to an empty data directory, as on a new device.
    void wipe() {
        util_SaveData::forgetFileState();
        for (const auto& e : fs::directory_iterator(m_root)) fs::remove_all(e.path());
        m_services->reloadPrefs();
    }
};

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out) c = char(rng() & 0xFF);
    return out;
}

} // namespace

// Lost preferences used to make the next start a first start that set every
// intact save file aside: the copy of the first-start time now loads them.
TEST_F(StoreRecovery, LostPreferencesStillLoadTheThreeDesigns) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        bool copyKept; // the damaged preferences are kept as prefs.json.damaged-1
    } cases[] = {
        {"deleted", [](const fs::path& p) { fs::remove(p); }, false},
        {"truncated", [](const fs::path& p) { writeFile(p, readFile(p).substr(0, readFile(p).size() / 2)); }, true},
        {"random bytes", [](const fs::path& p) { writeFile(p, randomBytes(300, 7)); }, true},
        {"emptied", [](const fs::path& p) { writeFile(p, ""); }, false},
    };
    for (const Case& c : cases) {
        wipe();
        ASSERT_TRUE(util_SaveData::initData()) << c.what;
        const int32_t firstStart = util_SaveData::g_InitDataTime;
        const std::vector<saveItemInfo> saved = saveDesigns(3);
        c.damage(file("prefs.json"));
        m_services->clock().advance(86400);

        ASSERT_TRUE(restart()) << c.what;
        expectStoreHolds(saved);
        EXPECT_EQ(util_SaveData::g_InitDataTime, firstStart) << c.what;
        const StoreReport report = util_SaveData::takeReport();
        EXPECT_EQ(report.loaded, StoreReport::Loaded::Current) << c.what;
        EXPECT_TRUE(report.preferencesRestored) << c.what;
        EXPECT_TRUE(report.setAside.empty()) << c.what;
        EXPECT_EQ(fs::exists(file("prefs.json.damaged-1")), c.copyKept) << c.what;
        // A returning user: the walk-through for first-timers does not start again.
        EXPECT_EQ(services().prefs->getInt("strKeyTtrEnd"), 2) << c.what;

        // The preferences hold the time again, so the start after is ordinary.
        ASSERT_TRUE(restart()) << c.what;
        expectStoreHolds(saved);
        EXPECT_FALSE(util_SaveData::takeReport().preferencesRestored) << c.what;
        EXPECT_EQ(services().prefs->getInt("strKeyInitDataTime"), firstStart) << c.what;
    }
}

// One digit changed in the preferences used to hide every saved design and
// rewrite the copy of the time with the wrong value. Now the time is
// whichever of the preference and the copy verifies the save files; the other
// is mended, and nothing that verified is ever replaced.
TEST_F(StoreRecovery, TheStartTimeIsWhicheverCopyVerifiesTheFiles) {
    enum class Pref { Intact, Wrong, Lost, Damaged };
    enum class Copy { Intact, Wrong, CheckDamaged, Missing };
    enum class Saves { Intact, CurrentDamaged, AllDamaged };
    using Loaded = StoreReport::Loaded;
    const char* prefNames[] = {"preference intact", "preference off by one", "preferences lost",
                               "preferences cut short after the time"};
    const char* copyNames[] = {"copy intact", "copy off by one (its check matching)", "copy's check damaged",
                               "copy missing"};
    const char* saveNames[] = {"save files intact", "current pair damaged", "both pairs damaged"};
    // Whether the right time is among the candidates: the preference, an
    // intact copy, the time a damaged copy still names, or the time damaged
    // preferences still name.
    struct Row {
        Pref pref;
        Copy copy;
        bool timeFound;
    } rows[] = {
        {Pref::Intact, Copy::Intact, true},        {Pref::Intact, Copy::Wrong, true},
        {Pref::Intact, Copy::CheckDamaged, true},  {Pref::Intact, Copy::Missing, true},
        {Pref::Wrong, Copy::Intact, true},         {Pref::Wrong, Copy::Wrong, false},
        {Pref::Wrong, Copy::CheckDamaged, true},   {Pref::Wrong, Copy::Missing, false},
        {Pref::Lost, Copy::Intact, true},          {Pref::Lost, Copy::Wrong, false},
        {Pref::Lost, Copy::CheckDamaged, true},    {Pref::Lost, Copy::Missing, false},
        {Pref::Damaged, Copy::Intact, true},       {Pref::Damaged, Copy::Wrong, true},
        {Pref::Damaged, Copy::CheckDamaged, true}, {Pref::Damaged, Copy::Missing, true},
    };
    const std::string salt = appSettings().SAVE_HASH;
    const int32_t right = int32_t(kFirstStart);
    for (const Row& row : rows) {
        for (Saves saves : {Saves::Intact, Saves::CurrentDamaged, Saves::AllDamaged}) {
            const std::string what = std::string(prefNames[int(row.pref)]) + ", " + copyNames[int(row.copy)] + ", " +
                                     saveNames[int(saves)];
            wipe();
            m_services->clock().set(kFirstStart);
            ASSERT_TRUE(util_SaveData::initData()) << what;
            const std::vector<saveItemInfo> saved = saveDesigns(3);

            // Check files are damaged rather than save texts, so every design
            // stays readable whole from the files set aside.
            if (saves != Saves::Intact) writeFile(file(kCheck), "garbage");
            if (saves == Saves::AllDamaged) writeFile(file(kCheck + ".prev"), "garbage");
            if (row.pref == Pref::Wrong) {
                services().prefs->setInt("strKeyInitDataTime", right + 1);
                ASSERT_TRUE(services().prefs->save());
            }
            if (row.pref == Pref::Lost) fs::remove(file("prefs.json"));
            if (row.pref == Pref::Damaged) {
                const std::string prefs = readFile(file("prefs.json"));
                const std::string key = "\"strKeyInitDataTime\":";
                writeFile(file("prefs.json"), prefs.substr(0, prefs.find(key) + key.size() + 10));
            }
            std::string copy = readFile(file("FILENAME_INITDATA"));
            if (row.copy == Copy::Wrong) copy = storeInitFileText(salt, right + 1);
            if (row.copy == Copy::CheckDamaged) {
                const size_t at = copy.find("\"check\":\"") + 9;
                copy[at] = copy[at] == '0' ? '1' : '0';
            }
            if (row.copy == Copy::Missing) {
                fs::remove(file("FILENAME_INITDATA"));
            } else {
                writeFile(file("FILENAME_INITDATA"), copy);
            }
            m_services->clock().advance(86400);

            const bool loads = row.timeFound && saves != Saves::AllDamaged;
            const bool known = row.pref == Pref::Intact || row.pref == Pref::Wrong;
            const bool started = restart();
            const StoreReport report = util_SaveData::takeReport();
            EXPECT_EQ(started, loads || !known) << what;
            const Loaded expected = !loads                      ? (known ? Loaded::Nothing : Loaded::FirstStart)
                                    : saves == Saves::Intact ? Loaded::Current
                                                             : Loaded::Previous;
            EXPECT_EQ(report.loaded, expected) << what;
            const size_t designs = !loads ? 0 : saves == Saves::Intact ? 3 : 2;
            ASSERT_EQ(util_SaveData::g_saveItemInfoArr.size(), designs) << what;
            for (size_t i = 0; i < designs; ++i) {
                EXPECT_TRUE(util_SaveData::g_saveItemInfoArr[i].sameDesign(saved[i])) << what << ", design " << i;
            }
            // The user hears of it only when a pair was damaged or nothing
            // loaded, never for a mended preference or copy.
            EXPECT_EQ(report.needsNotice(), saves != Saves::Intact || !loads) << what;

            // No good copy is destroyed: what verified stays; the copy is
            // replaced only by a time that verified the files.
            const std::string copyAfter = fs::exists(file("FILENAME_INITDATA")) ? readFile(file("FILENAME_INITDATA")) : "";
            const int32_t prefAfter = services().prefs->getInt("strKeyInitDataTime", 0);
            if (row.copy == Copy::Intact) {
                EXPECT_EQ(copyAfter, copy) << what;
            }
            if (row.pref == Pref::Intact) {
                EXPECT_EQ(prefAfter, right) << what;
            }
            if (loads) {
                EXPECT_EQ(parseStoreInitFile(copyAfter, salt), right) << what;
                EXPECT_EQ(prefAfter, right) << what;
            } else if (row.copy == Copy::Wrong) {
                EXPECT_EQ(copyAfter, copy) << what << ": a time that verified nothing is no reason to write";
            }
            // Every saved design is in the list or readable from a set-aside file.
            const std::vector<SetAsideFile> aside = util_SaveData::setAsideFiles();
            for (size_t i = 0; i < saved.size(); ++i) {
                bool kept = i < util_SaveData::g_saveItemInfoArr.size();
                for (const SetAsideFile& f : aside) {
                    for (const saveItemInfo& d : f.content.designs) kept = kept || d.sameDesign(saved[i]);
                }
                EXPECT_TRUE(kept) << what << ": design " << i << " is nowhere";
            }
            // The next start is an ordinary one with the same designs.
            ASSERT_TRUE(restart()) << what;
            EXPECT_FALSE(util_SaveData::takeReport().needsNotice()) << what;
            EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), designs) << what;
        }
    }
}

// A store written before the copy existed gets it at the next start, so
// preferences lost after that start are no longer fatal either.
TEST_F(StoreRecovery, AStoreWithoutTheCopyGetsItAtStart) {
    ASSERT_TRUE(util_SaveData::initData());
    const std::vector<saveItemInfo> saved = saveDesigns(2);
    fs::remove(file("FILENAME_INITDATA"));
    ASSERT_TRUE(restart());
    EXPECT_TRUE(fs::exists(file("FILENAME_INITDATA")));
    fs::remove(file("prefs.json"));
    ASSERT_TRUE(restart());
    expectStoreHolds(saved);
}

// A damaged copy names no time, and the files then match nothing.
TEST_F(StoreRecovery, ADamagedCopyOfTheTimeIsNotTrusted) {
    ASSERT_TRUE(util_SaveData::initData());
    saveDesigns(1);
    std::string copy = readFile(file("FILENAME_INITDATA"));
    copy.replace(copy.find("1700000000"), 10, "1700000001");
    writeFile(file("FILENAME_INITDATA"), copy);
    fs::remove(file("prefs.json"));
    m_services->clock().advance(60);
    ASSERT_TRUE(restart());
    EXPECT_TRUE(util_SaveData::g_saveItemInfoArr.empty());
    EXPECT_EQ(util_SaveData::takeReport().setAside.size(), 2u);
    // The set-aside file is still readable for recovery.
    const auto files = util_SaveData::setAsideFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].content.designs.size(), 1u);
    EXPECT_FALSE(files[0].checkMatches);
}

// The falling back to the previous generation used to be silent, and the
// damaged pair was only set aside at the next save.
TEST_F(StoreRecovery, DamagedCurrentFileIsReportedAndItsNewestDesignRecovered) {
    ASSERT_TRUE(util_SaveData::initData());
    const std::vector<saveItemInfo> saved = saveDesigns(3);
    std::string text = readFile(file(kSave));
    text.replace(text.find("\"si0lipID\":400000"), 17, "\"si0lipID\":400002");
    writeFile(file(kSave), text);
    m_services->clock().set(1767090000); // 2025-12-30 10:20:00

    ASSERT_TRUE(restart());
    expectStoreHolds({saved[0], saved[1]});
    const StoreReport report = util_SaveData::takeReport();
    EXPECT_EQ(report.loaded, StoreReport::Loaded::Previous);
    EXPECT_EQ(report.restoredDesigns, 2);
    EXPECT_TRUE(report.needsNotice());
    EXPECT_EQ(report.directory, m_root);
    EXPECT_EQ(report.setAside, (std::vector<std::string>{kSave + ".damaged-20251230-102000",
                                                         kCheck + ".damaged-20251230-102000"}));
    // Told once: the restored generation is the current pair again.
    {
        ASSERT_TRUE(restart());
        expectStoreHolds({saved[0], saved[1]});
        const StoreReport again = util_SaveData::takeReport();
        EXPECT_EQ(again.loaded, StoreReport::Loaded::Current);
        EXPECT_FALSE(again.needsNotice());
    }

    std::vector<SetAsideFile> files = util_SaveData::setAsideFiles();
    ASSERT_EQ(files.size(), 1u);
    const SetAsideFile& aside = files[0];
    EXPECT_EQ(aside.saveName, kSave + ".damaged-20251230-102000");
    EXPECT_EQ(aside.checkName, kCheck + ".damaged-20251230-102000");
    EXPECT_EQ(aside.setAsideAt, 1767090000);
    EXPECT_FALSE(aside.checkMatches);
    EXPECT_FALSE(aside.recovered);
    EXPECT_TRUE(aside.content.whole);
    ASSERT_EQ(aside.content.designs.size(), 3u);

    const size_t newest[] = {2};
    const AddReport added = util_SaveData::recoverSetAside(aside, newest);
    EXPECT_EQ(added.added, 1);
    EXPECT_TRUE(added.saved);
    expectStoreHolds(saved);
    ASSERT_TRUE(restart());
    expectStoreHolds(saved);
    EXPECT_TRUE(util_SaveData::setAsideFiles()[0].recovered);

    // Recovering the same design again adds nothing.
    EXPECT_EQ(util_SaveData::recoverSetAside(aside, newest).alreadyPresent, 1);
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), 3u);
}

TEST_F(StoreRecovery, RecoveredFilesAreRemovedAfterThirtyDaysAndNoOthers) {
    ASSERT_TRUE(util_SaveData::initData());
    saveDesigns(2);
    // Two damage events a day apart, each setting a pair aside.
    for (int day = 0; day < 2; ++day) {
        writeFile(file(kCheck), "garbage");
        m_services->clock().set(1767090000 + 86400 * day);
        ASSERT_TRUE(restart());
        saveDesigns(1);
    }
    std::vector<SetAsideFile> files = util_SaveData::setAsideFiles();
    ASSERT_EQ(files.size(), 2u);
    const size_t first[] = {0};
    util_SaveData::recoverSetAside(files[1], first); // the older one
    const std::string recovered = files[1].saveName;
    const std::string kept = files[0].saveName;

    struct Case {
        int64_t daysAfter;
        bool recoveredStays;
    } cases[] = {{30, true}, {31, false}};
    for (const Case& c : cases) {
        m_services->clock().set(1767090000 + 86400 * c.daysAfter);
        ASSERT_TRUE(restart());
        EXPECT_EQ(fs::exists(file(recovered)), c.recoveredStays) << c.daysAfter;
        EXPECT_EQ(util_SaveData::takeReport().removedRecoveredFiles, c.recoveredStays ? 0 : 1) << c.daysAfter;
        EXPECT_TRUE(fs::exists(file(kept))) << "never recovered, so never removed";
    }
    EXPECT_FALSE(fs::exists(file(recovered + ".recovered")));
    EXPECT_EQ(util_SaveData::setAsideFiles().size(), 1u);
}

TEST_F(StoreRecovery, RecoveryIntoAFullStoreReportsWhatDidNotFit) {
    ASSERT_TRUE(util_SaveData::initData());
    saveDesigns(3);
    writeFile(file(kCheck), "garbage");
    ASSERT_TRUE(restart());
    editLiveDesign(1, 40);
    util_SaveData::g_saveItemInfoArr.assign(size_t(util_SaveData::MAXSaveCnt) - 1, recordFromLiveDesign());
    ASSERT_TRUE(util_SaveData::saveData());

    const auto files = util_SaveData::setAsideFiles();
    ASSERT_EQ(files.size(), 1u);
    const size_t all[] = {0, 1, 2};
    const AddReport report = util_SaveData::recoverSetAside(files[0], all);
    EXPECT_EQ(report.added, 1);
    EXPECT_EQ(report.didNotFit, 2);
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), size_t(util_SaveData::MAXSaveCnt));
}

// Kills used to leave "<name>.tmp" files behind for good.
TEST_F(StoreRecovery, LeftoversOfInterruptedWritesAreRemovedAtStart) {
    ASSERT_TRUE(util_SaveData::initData());
    for (const char* name : {"FILENAME_SAVEDATA.tmp", "FILENAME_CHK.prev.tmp", "prefs.json.tmp", "image.png.tmp"}) {
        writeFile(file(name), "half");
    }
    writeFile(file("notes.tmpl"), "not ours to remove");
    ASSERT_TRUE(restart());
    EXPECT_EQ(util_SaveData::takeReport().removedTempFiles, 4);
    EXPECT_TRUE(filesStartingWith("notes").size() == 1);
    for (const auto& e : fs::directory_iterator(m_root)) {
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    }
}

// A second damage used to overwrite the copy of the first.
TEST_F(StoreRecovery, EachDamagedPreferencesFileIsKeptUnderItsOwnNumber) {
    ASSERT_TRUE(util_SaveData::initData());
    for (const char* text : {"{\"strKeyInitFile\":1,", "\x01\x02 not json"}) {
        writeFile(file("prefs.json"), text);
        m_services->reloadPrefs();
    }
    EXPECT_EQ(readFile(file("prefs.json.damaged-1")), "{\"strKeyInitFile\":1,");
    EXPECT_EQ(readFile(file("prefs.json.damaged-2")), "\x01\x02 not json");
}

// What a damaged save file still gives, whatever its check says.
TEST(SaveFileSalvage, ReadsWhatSurvives) {
    std::vector<saveItemInfo> designs;
    for (int i = 0; i < 3; ++i) {
        saveItemInfo rec;
        int32_t v = 1000 * i;
        for (const RecordField& f : recordFields()) rec.*f.member = v++;
        auto jewels = std::make_shared<JewelArray>();
        for (int j = 0; j < 10; ++j) {
            for (const JewelField& f : jewelFields()) (*jewels)[size_t(j)].*f.member = v++;
        }
        rec.jitemCnt = 10;
        rec.structJewelArr = jewels;
        designs.push_back(rec);
    }
    const std::string text = writeSaveFileText(designs, 1700000000);
    const size_t secondDesign = text.find("\"si1");
    const size_t thirdDesignJewels = text.find("\"si2JW4");
    std::string brokenKey = text;
    brokenKey[text.find("si1headX") + 2] = '#'; // the second design loses a field

    struct Case {
        const char* what;
        std::string text;
        size_t designs;
        int32_t lastJewels; // jewels of the last design read
        bool whole;
    } cases[] = {
        {"intact", text, 3, 10, true},
        {"cut inside the second design", text.substr(0, secondDesign + 400), 1, 10, false},
        {"cut inside the third design's jewels", text.substr(0, thirdDesignJewels + 30), 3, 4, false},
        {"a key of the second design damaged", brokenKey, 2, 10, false},
        {"random bytes", randomBytes(5000, 3), 0, 0, false},
        {"empty", "", 0, 0, false},
    };
    for (const Case& c : cases) {
        const SalvagedDesigns got = salvageSaveFileText(c.text);
        ASSERT_EQ(got.designs.size(), c.designs) << c.what;
        EXPECT_EQ(got.whole, c.whole) << c.what;
        if (c.designs == 0) continue;
        EXPECT_TRUE(got.designs[0].sameDesign(designs[0])) << c.what;
        EXPECT_EQ(got.designs.back().jitemCnt, c.lastJewels) << c.what;
    }
}
