// Designs as files: a design exported and imported, every design backed up
// and restored, and damaged files refused with nothing changed.
#include <gtest/gtest.h>

#include <random>

#include "platform/md5.h"
#include "storage/design_file.h"
#include "storage/design_record.h"
#include "storage/record_check.h"
#include "storage/save_file_writer.h"
#include "store_test_support.h"

using namespace store_test;

namespace {

// A design whose fields hold values that differ from field to field and from
// seed to seed, every one in range (loaded records are checked): catalogue
// parts and colour types come from the check, every other field from
// 0.2 .. 1.0, which suits colours, sizes, positions and angles alike.
saveItemInfo distinctDesign(int32_t seed, int jewels) {
    saveItemInfo rec;
    // Unsigned, so that negative seeds, which the restore test uses, wrap around in a defined way.
    uint32_t v = uint32_t(seed);
    // Each call moves on by one step and stays within 20000 to 99999. Seed 0 starts with 20000,
    // 27919, 35838.
    auto next = [&v] { return int32_t(20000 + (v++ * 7919u) % 80000u); };
    // Goes through the table of fields instead of naming them, so a field added to the table is
    // covered without a change here.
    for (const RecordField& f : recordFields()) rec.*f.member = next();
    auto arr = std::make_shared<JewelArray>();
    for (int j = 0; j < jewels; ++j) {
        // Fills the jewel's fields from the same sequence first; the item number and colour type
        // are then overwritten with chosen values.
        for (const JewelField& f : jewelFields()) (*arr)[size_t(j)].*f.member = next();
        (*arr)[size_t(j)].itemID = 100000 + j;
        (*arr)[size_t(j)].itemColortype = 1;
    }
    // Set after the field loop, so the count agrees with the jewels filled in whatever the loop
    // wrote.
    rec.jitemCnt = jewels;
    rec.structJewelArr = arr;
    // Loading applies the same check. Doing it here first means that a design written and read
    // back can be expected to equal this one, instead of differing by what the check corrected.
    checkRecord(rec);
    return rec;
}

std::vector<saveItemInfo> distinctDesigns(int count) {
    std::vector<saveItemInfo> out;
    // Jewel counts run from 0 to 60 and then start again, so a long enough list holds both an
    // empty design and a full one.
    for (int i = 0; i < count; ++i) out.push_back(distinctDesign(100000 * i, i % 61));
    return out;
}

class DesignFiles : public StoreTest {
protected:
    // Compares place by place, so order matters as well as content. The size is asserted first
    // because the loop indexes the store by the wanted list.
    void expectStoreHolds(const std::vector<saveItemInfo>& want) {
        ASSERT_EQ(util_SaveData::g_saveItemInfoArr.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_TRUE(util_SaveData::g_saveItemInfoArr[i].sameDesign(want[i])) << "design " << i;
        }
    }
    // A path for exported and backup files, in a folder kept apart for them under the test's root.
    fs::path outside(std::string_view name) const { return m_root / "outside" / std::string(name); }
    void SetUp() override {
        StoreTest::SetUp();
        fs::create_directories(m_root / "outside");
    }
};

} // namespace

TEST_F(DesignFiles, ExportThenImportGivesTheSameDesign) {
    ASSERT_TRUE(util_SaveData::initData());
    // The two ends of the allowed range: no jewels, and 60, the most a design can hold.
    for (int jewels : {0, 60}) {
        editLiveDesign(jewels, jewels);
        // Taken before the export, so the file is compared with what the live design was at that
        // moment.
        const saveItemInfo live = recordFromLiveDesign();
        const fs::path path = outside("design" + std::to_string(jewels) + ".brastel");
        ASSERT_EQ(util_SaveData::exportDesign(path), DesignFileError::None);
        // Searching backwards from position 0 can match only at the very start, so this pins the
        // first bytes of the file: kind, version, then check. The reader itself does not need that
        // order, as the sealed files further down put the check last.
        EXPECT_EQ(readFile(path).rfind(R"({"brastelFile":"design","version":1,"check":")", 0),
                  0u);

        const DesignFileContent got = readDesignFile(path, DesignFileKind::Design);
        ASSERT_TRUE(got.ok()) << to_string(got.error);
        // Must stop the test on failure, since the next lines read the first design.
        ASSERT_EQ(got.designs.size(), 1u);
        EXPECT_TRUE(got.designs[0].sameDesign(live)) << jewels;
        EXPECT_EQ(got.designs[0].jitemCnt, jewels);
    }
    EXPECT_TRUE(util_SaveData::g_saveItemInfoArr.empty()) << "export and import leave the store alone";
}

TEST_F(DesignFiles, BackupOfAFullStoreRestoresIntoAnEmptyOneIdentically) {
    ASSERT_TRUE(util_SaveData::initData());
    const std::vector<saveItemInfo> designs = distinctDesigns(util_SaveData::MAXSaveCnt);
    util_SaveData::g_saveItemInfoArr = designs;
    ASSERT_TRUE(util_SaveData::saveData());
    const fs::path path = outside("all.brastel");
    ASSERT_EQ(util_SaveData::backup(path), DesignFileError::None);

    // Both the list in memory and the save file are emptied; otherwise the restore would find
    // every design already present and add none.
    util_SaveData::g_saveItemInfoArr.clear();
    ASSERT_TRUE(util_SaveData::saveData());
    const util_SaveData::RestoreResult result = util_SaveData::restore(path);
    EXPECT_EQ(result.error, DesignFileError::None);
    EXPECT_EQ(result.added.added, util_SaveData::MAXSaveCnt);
    EXPECT_EQ(result.added.didNotFit, 0);
    expectStoreHolds(designs);
    // The first comparison sees only memory. After the restart the designs come from storage,
    // which shows that the restore also saved them.
    ASSERT_TRUE(restart());
    expectStoreHolds(designs);

    // The same backup again finds every design already there.
    const util_SaveData::RestoreResult again = util_SaveData::restore(path);
    EXPECT_EQ(again.added.added, 0);
    // The store is full at this point, yet nothing is reported as not fitting: a design already
    // present is recognised before room is considered.
    EXPECT_EQ(again.added.alreadyPresent, util_SaveData::MAXSaveCnt);
    EXPECT_EQ(again.added.didNotFit, 0);
}

TEST_F(DesignFiles, RestoreAddsToFreePlacesAndReportsWhatDidNotFit) {
    ASSERT_TRUE(util_SaveData::initData());
    const std::vector<saveItemInfo> backup = distinctDesigns(5);
    const fs::path path = outside("five.brastel");
    ASSERT_EQ(writeDesignFile(path, DesignFileKind::Backup, backup, 1700000000), DesignFileError::None);

    std::vector<saveItemInfo> saved;
    // The seeds begin at -7000000, far from the backup's 0 to 400000, so these fillers are not
    // meant to match a backup design.
    for (int i = 0; i < util_SaveData::MAXSaveCnt - 3; ++i) saved.push_back(distinctDesign(-7000000 - 1000 * i, 1));
    saved.push_back(backup[1]); // one of them is saved already
    util_SaveData::g_saveItemInfoArr = saved;
    ASSERT_TRUE(util_SaveData::saveData());

    const util_SaveData::RestoreResult result = util_SaveData::restore(path);
    EXPECT_EQ(result.error, DesignFileError::None);
    // The store holds the maximum less 3, plus one backup design, so two places are free. Going
    // through the backup in order, design 0 is added, 1 is present, 2 is added, and 3 and 4 find
    // no room.
    EXPECT_EQ(result.added.added, 2);
    EXPECT_EQ(result.added.alreadyPresent, 1);
    EXPECT_EQ(result.added.didNotFit, 2);
    // Restored designs go behind the saved ones, in the order of the file, and the saved ones keep
    // their places.
    std::vector<saveItemInfo> want = saved;
    want.push_back(backup[0]);
    want.push_back(backup[2]);
    expectStoreHolds(want);
}

TEST_F(DesignFiles, AFailedWriteDuringRestoreAddsNothing) {
    ASSERT_TRUE(util_SaveData::initData());
    const fs::path path = outside("two.brastel");
    ASSERT_EQ(writeDesignFile(path, DesignFileKind::Backup, distinctDesigns(2), 1700000000), DesignFileError::None);
    // A folder with something in it takes the name of the save's temporary file, so the save
    // cannot write there and fails.
    fs::create_directories(file(kSave + ".tmp") / "blocker");
    const util_SaveData::RestoreResult result = util_SaveData::restore(path);
    // The backup itself was read without trouble, so error stays None. The failed save shows only
    // in added.saved, and a caller has to look at both.
    EXPECT_EQ(result.error, DesignFileError::None);
    EXPECT_FALSE(result.added.saved);
    EXPECT_EQ(result.added.added, 0);
    // The designs must be gone from memory too, or the list would show designs that the save file
    // lacks.
    EXPECT_TRUE(util_SaveData::g_saveItemInfoArr.empty());
}

TEST_F(DesignFiles, DamagedFilesAreRefusedAndChangeNothing) {
    ASSERT_TRUE(util_SaveData::initData());
    const std::vector<saveItemInfo> saved = distinctDesigns(3);
    util_SaveData::g_saveItemInfoArr = saved;
    ASSERT_TRUE(util_SaveData::saveData());
    // The exact bytes before any damaged file is read, compared again after each case.
    const std::string saveFile = readFile(file(kSave));

    const std::string design = writeDesignFileText(DesignFileKind::Design, distinctDesigns(1), 1700000000);
    const std::string backup = writeDesignFileText(DesignFileKind::Backup, distinctDesigns(4), 1700000000);
    // Works on a copy and changes the first match. If the text is not found, replace throws, so a
    // change of format breaks the test instead of passing an undamaged file as damaged.
    auto replaced = [](std::string text, std::string_view from, std::string_view to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // A file whose check matches what it holds, however wrong that is.
    auto sealed = [](std::string_view kind, int version, const std::string& designs) {
        // The check is the MD5 of kind, version and the designs text. Computing it here gets wrong
        // contents past the check, so that the later tests of the contents are reached.
        return "{\"brastelFile\":\"" + std::string(kind) + "\",\"version\":" + std::to_string(version) +
               ",\"designs\":" + designs + ",\"check\":\"" +
               md5Hex({kind, std::to_string(version), designs}) + "\"}";
    };
    std::string flipped = backup;
    // Only digits from 3 to 9 are looked for, so writing a 1 is a real change. The JSON stays well
    // formed and the check alone can notice.
    const size_t digit = flipped.find_first_of("3456789", backup.size() / 2);
    flipped[digit] = '1';
    std::string upperCheck = backup;
    // The 9 is the length of the searched text, quotes and colon included, so this is the first of
    // the 32 hex digits.
    const size_t checkAt = backup.find("\"check\":\"") + 9;
    for (size_t i = checkAt; i < checkAt + 32; ++i) {
        upperCheck[i] = char(std::toupper(static_cast<unsigned char>(upperCheck[i])));
    }
    std::string tooManyJewels = writeSaveFileText(distinctDesigns(1), 1700000000);
    // The one design here has no jewels, hence the 0 to replace; 61 is one more than allowed.
    tooManyJewels = replaced(tooManyJewels, "\"si0jitemCnt\":0", "\"si0jitemCnt\":61");
    std::mt19937 rng(11);
    std::string noise(4000, '\0');
    for (char& c : noise) c = char(rng() & 0xFF);

    // Each case names the reader to use and the one error expected, which also pins the order of
    // the tests. An altered version no longer fits its check either, yet must give NewerVersion,
    // so the version is judged before the check. A design relabelled as a backup is read as a
    // backup, so the kind fits and only the check can refuse it.
    struct Case {
        const char* what;
        std::string text;
        DesignFileKind as;
        DesignFileError want;
    } cases[] = {
        {"empty", "", DesignFileKind::Backup, DesignFileError::NotDesignFile},
        {"random bytes", noise, DesignFileKind::Backup, DesignFileError::NotDesignFile},
        {"cut in half", backup.substr(0, backup.size() / 2), DesignFileKind::Backup, DesignFileError::NotDesignFile},
        {"last byte missing", backup.substr(0, backup.size() - 1), DesignFileKind::Backup,
         DesignFileError::NotDesignFile},
        {"design cut short", design.substr(0, design.size() - 40), DesignFileKind::Design,
         DesignFileError::NotDesignFile},
        {"a digit changed", flipped, DesignFileKind::Backup, DesignFileError::CheckMismatch},
        {"check in upper case", upperCheck, DesignFileKind::Backup, DesignFileError::CheckMismatch},
        {"check of another file", replaced(backup, "\"check\":\"", "\"check\":\"0"), DesignFileKind::Backup,
         DesignFileError::CheckMismatch},
        {"design kind changed", replaced(design, "\"design\"", "\"backup\""), DesignFileKind::Backup,
         DesignFileError::CheckMismatch},
        {"no check", replaced(backup, ",\"check\":", ",\"chequed\":"), DesignFileKind::Backup,
         DesignFileError::NotDesignFile},
        {"no designs", replaced(design, "\"designs\":", "\"designz\":"), DesignFileKind::Design,
         DesignFileError::NotDesignFile},
        {"another program's file", replaced(design, "\"design\"", "\"layout\""), DesignFileKind::Design,
         DesignFileError::NotDesignFile},
        {"a JSON array", "[1,2,3]", DesignFileKind::Design, DesignFileError::NotDesignFile},
        {"a save file", saveFile, DesignFileKind::Backup, DesignFileError::NotDesignFile},
        {"trailing text", backup + "x", DesignFileKind::Backup, DesignFileError::NotDesignFile},
        {"newer version", replaced(backup, "\"version\":1", "\"version\":2"), DesignFileKind::Backup,
         DesignFileError::NewerVersion},
        {"backup given to import", backup, DesignFileKind::Design, DesignFileError::WrongKind},
        {"design given to restore", design, DesignFileKind::Backup, DesignFileError::WrongKind},
        {"two designs in a design file", sealed("design", 1, writeSaveFileText(distinctDesigns(2), 1)),
         DesignFileKind::Design, DesignFileError::NotOneDesign},
        {"sealed, but 61 jewels", sealed("backup", 1, tooManyJewels), DesignFileKind::Backup,
         DesignFileError::BadContent},
    };
    for (const Case& c : cases) {
        const fs::path path = outside("damaged.brastel");
        writeFile(path, c.text);
        // Backup cases go through restore, which could change the store. Design cases only read
        // the file and look at the error.
        if (c.as == DesignFileKind::Backup) {
            EXPECT_EQ(util_SaveData::restore(path).error, c.want) << c.what;
        } else {
            EXPECT_EQ(readDesignFile(path, DesignFileKind::Design).error, c.want) << c.what;
        }
        // Every error expected here must also have a text to show.
        EXPECT_FALSE(to_string(c.want).empty());
        expectStoreHolds(saved);
        EXPECT_EQ(readFile(file(kSave)), saveFile) << c.what;
    }

    EXPECT_EQ(util_SaveData::restore(outside("missing.brastel")).error, DesignFileError::CannotRead);
    // A folder in place of a file counts as unreadable, just like a missing file.
    EXPECT_EQ(util_SaveData::restore(m_root / "outside").error, DesignFileError::CannotRead);
    // A leading byte-order mark is no damage.
    writeFile(outside("bom.brastel"), "\xEF\xBB\xBF" + design);
    // The three bytes in front are skipped and do not count towards the check.
    EXPECT_TRUE(readDesignFile(outside("bom.brastel"), DesignFileKind::Design).ok());
    expectStoreHolds(saved);
}

TEST_F(DesignFiles, AFileThatCannotBeWrittenSaysSo) {
    ASSERT_TRUE(util_SaveData::initData());
    // The missing parent folder is not created for the user; backup and export both report that
    // they cannot write.
    EXPECT_EQ(util_SaveData::backup(m_root / "no-such-folder" / "all.brastel"), DesignFileError::CannotWrite);
    EXPECT_EQ(util_SaveData::exportDesign(m_root / "no-such-folder" / "one.brastel"), DesignFileError::CannotWrite);
}
