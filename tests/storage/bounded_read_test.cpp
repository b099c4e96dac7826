// Files the app reads are opened only as regular files and read up to a limit
// of their kind: a link to /dev/zero, a FIFO or a huge file in place of any
// data file, design file or backup is refused as damaged, with the usual
// report, without growing the app, and without losing anything else.
#include <gtest/gtest.h>

#include <climits>

#include "storage/design_file.h"
#include "storage/save_file_reader.h"
#include "storage/save_file_writer.h"
#include "storage/store_init_file.h"
#include "store_test_support.h"

using namespace store_test;

// Each row names a file under one root folder, the limit passed to the reader and the error
// expected back. The two rows for the ten-byte file pin the limit as inclusive: 10 reads it whole,
// 9 gives TooLarge rather than a cut-off text.
TEST(BoundedRead, OnlyRegularFilesUpToTheLimit) {
    // The process id keeps test processes running at the same time out of each other's folder; the
    // removal that follows clears what an earlier run with the same id may have left.
    const fs::path root = fs::path(::testing::TempDir()) / ("bounded_read_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    writeFile(root / "ten", "0123456789");
    fs::create_symlink(root / "ten", root / "link");
    fs::create_directories(root / "dir");
    makeEndless(root / "zero", Endless::DevZero);
    makeEndless(root / "fifo", Endless::Fifo);
    makeEndless(root / "huge", Endless::Sparse2GB);
    struct Case {
        const char* name;
        size_t limit;
        ReadError error;
    } cases[] = {
        {"ten", 10, ReadError::None},
        {"ten", 9, ReadError::TooLarge},
        {"link", 10, ReadError::None}, // a link to a regular file reads as the file
        {"dir", 10, ReadError::NotRegularFile},
        {"zero", 1 << 20, ReadError::NotRegularFile},
        {"fifo", 1 << 20, ReadError::NotRegularFile}, // refused, not waited on
        {"huge", kMaxSaveFileBytes, ReadError::TooLarge},
        {"missing", 10, ReadError::Missing},
    };
    for (const Case& c : cases) {
        // The last argument asks for 64 bytes of spare room behind the text, which the capacity
        // check below confirms for the files that do read.
        const BoundedText got = readFileBounded(root / c.name, c.limit, 64);
        EXPECT_EQ(got.error, c.error) << c.name << " limit " << c.limit << ": " << to_string(got.error);
        if (c.error == ReadError::None) {
            EXPECT_EQ(got.text, "0123456789") << c.name;
            EXPECT_GE(got.text.capacity() - got.text.size(), 64u) << c.name;
        }
    }
    // The peak is a high-water mark that never falls, so one check after the loop covers all the
    // reads. Holding the 2 GB file even for a moment would push it past the 100 MB bound.
    EXPECT_LT(peakMemoryBytes(), kEndlessReadMemoryBytes);
    fs::remove_all(root);
}

// The limit leaves room above the largest store the writer can make.
TEST(BoundedRead, TheLargestStoreFitsTheSaveFileLimit) {
    // INT32_MIN prints as -2147483648, eleven characters and the longest decimal an int32_t has,
    // so a store filled with it gives the longest text for its number of designs.
    saveItemInfo widest;
    for (const RecordField& f : recordFields()) widest.*f.member = INT32_MIN;
    auto jewels = std::make_shared<JewelArray>();
    for (saveJewelInfo& j : *jewels) {
        for (const JewelField& f : jewelFields()) j.*f.member = INT32_MIN;
    }
    // The writer goes by this count, not by the array, so it must equal the array's size for all
    // the jewel slots to be written. It is set apart from the loop above because the field table
    // does not contain it.
    widest.jitemCnt = int32_t(jewels->size());
    widest.structJewelArr = jewels;
    const std::vector<saveItemInfo> store(size_t(kMaxStoredDesigns), widest);
    const size_t largest = writeSaveFileText(store, INT32_MIN).size();
    // Doubling the size demands that the limit be more than twice the largest file. A new record
    // field or a higher design count that eats into this margin fails here before real stores
    // reach the limit.
    EXPECT_LT(2 * largest, kMaxSaveFileBytes) << largest;
    const size_t backup = writeDesignFileText(DesignFileKind::Backup, store, INT32_MIN).size();
    EXPECT_LT(2 * backup, kMaxDesignFileBytes) << backup;
    // The first argument takes the salt, here eighteen characters long, and the second the
    // first-start time at its widest.
    EXPECT_LT(2 * storeInitFileText(std::string(18, 'x'), INT32_MIN).size(), kMaxStoreInitFileBytes);
}

namespace {

class EndlessDataFiles : public StoreTest {
protected:
    // Saves designs with 0, 20 and 40 jewels and returns them as the store recorded them. initData
    // must have run first. After the third save the previous generation holds exactly the first
    // two, which is what the fallback cases below count on.
    std::vector<saveItemInfo> saveThree() {
        std::vector<saveItemInfo> saved;
        for (int i = 0; i < 3; ++i) {
            editLiveDesign(i * 20, i);
            EXPECT_TRUE(util_SaveData::doSaveData()) << i;
            saved.push_back(util_SaveData::g_saveItemInfoArr.back());
        }
        return saved;
    }
    // Order matters as well as content: the designs are compared position by position, after the
    // sizes have been found equal.
    bool holds(const std::vector<saveItemInfo>& want) const {
        const auto& got = util_SaveData::g_saveItemInfoArr;
        if (got.size() != want.size()) return false;
        for (size_t i = 0; i < got.size(); ++i) {
            if (!got[i].sameDesign(want[i])) return false;
        }
        return true;
    }
};

} // namespace

TEST_F(EndlessDataFiles, EachDataFileIsRefusedAsDamagedAndNothingElseIsLost) {
    using Loaded = StoreReport::Loaded;
    // Has the form of the names start-up gives to files it moves aside, so the search for
    // set-aside files meets an endless file too.
    const std::string aside = "FILENAME_SAVEDATA.damaged-20250101-000000";
    struct Case {
        std::string file;
        Loaded loaded;
        size_t designs;     // the first ones saved
        bool notice;        // the user is told
        bool recoverThird;  // the newest design is in a set-aside file
        std::string keptAs; // where the endless file went, if moved
    } cases[] = {
        {kSave, Loaded::Previous, 2, true, false, kSave + ".damaged-"},
        {kCheck, Loaded::Previous, 2, true, true, kCheck + ".damaged-"},
        {kSave + ".prev", Loaded::Current, 3, false, false, ""},
        {kCheck + ".prev", Loaded::Current, 3, false, false, ""},
        {"FILENAME_INITDATA", Loaded::Current, 3, false, false, ""},
        {"prefs.json", Loaded::Current, 3, false, false, "prefs.json.damaged-1"},
        {aside, Loaded::Current, 3, false, false, ""},
    };
    // An endless save or check file breaks the current pair, so the load falls back to two
    // designs. When it was the check, the save file beside it is still readable and the third
    // design can be recovered from it; when it was the save file itself, that design is gone.
    // Damage to the other files leaves the current pair, and so all three designs, in place.
    for (const Case& c : cases) {
        for (Endless kind : kEndlessKinds) {
            const std::string what = c.file + " as " + to_string(kind);
            // Each round begins as a first start. The folder is emptied before the preferences are
            // reloaded and the file state forgotten, otherwise values from the previous round
            // would carry over into initData.
            for (const auto& e : fs::directory_iterator(m_root)) fs::remove_all(e.path());
            m_services->reloadPrefs();
            util_SaveData::forgetFileState();
            ASSERT_TRUE(util_SaveData::initData()) << what;
            const std::vector<saveItemInfo> saved = saveThree();
            // Placed after the saves, since it replaces the file they wrote.
            makeEndless(file(c.file), kind);
            m_services->clock().set(1767090000);

            ASSERT_TRUE(restart()) << what;
            // Taking the report also clears it, so it is kept in a variable for the checks below;
            // the call at the end of the round sees the report of the second restart.
            const StoreReport report = util_SaveData::takeReport();
            EXPECT_EQ(report.loaded, c.loaded) << what;
            EXPECT_TRUE(holds({saved.begin(), saved.begin() + std::ptrdiff_t(c.designs)})) << what;
            EXPECT_EQ(report.needsNotice(), c.notice) << what;
            if (!c.keptAs.empty()) {
                // symlink_status looks at the entry itself and does not follow it, so a link to
                // /dev/zero still in place fails here.
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file(c.file)))) << what << ": written anew";
                bool kept = false;
                // The names end in a part made when the file is moved, so they are matched by
                // their beginning.
                for (const auto& e : fs::directory_iterator(m_root)) {
                    kept = kept || e.path().filename().string().starts_with(c.keptAs);
                }
                EXPECT_TRUE(kept) << what << ": kept as " << c.keptAs;
            }
            // Whatever is kept aside is listed for recovery without reading
            // it whole; the newest design comes back where it was readable.
            bool third = false;
            for (const SetAsideFile& f : util_SaveData::setAsideFiles()) {
                for (const saveItemInfo& d : f.content.designs) third = third || d.sameDesign(saved[2]);
            }
            EXPECT_EQ(third, c.recoverThird) << what;
            // The store goes on.
            editLiveDesign(5, 9);
            ASSERT_TRUE(util_SaveData::doSaveData()) << what;
            // Three designs after a fallback, four otherwise; the second restart must load exactly
            // this list, with nothing left to report.
            const std::vector<saveItemInfo> now = util_SaveData::g_saveItemInfoArr;
            ASSERT_TRUE(restart()) << what;
            EXPECT_TRUE(holds(now)) << what;
            EXPECT_FALSE(util_SaveData::takeReport().needsNotice()) << what;
        }
    }
    EXPECT_LT(peakMemoryBytes(), kEndlessReadMemoryBytes);
}

// Tries the same path both as a single design and as a backup to restore. The list in memory is
// compared after each kind of file, so a restore that added something before it failed would show.
TEST_F(EndlessDataFiles, DesignFilesAndBackupsAreRefusedAndNothingChanges) {
    ASSERT_TRUE(util_SaveData::initData());
    const std::vector<saveItemInfo> saved = saveThree();
    for (Endless kind : kEndlessKinds) {
        const fs::path path = m_root / "picked.brastel";
        makeEndless(path, kind);
        // The sparse file is a regular file and is refused for its size; the link and the FIFO are
        // refused for their type, which design files report as CannotRead.
        const DesignFileError expected = kind == Endless::Sparse2GB ? DesignFileError::TooLarge
                                                                    : DesignFileError::CannotRead;
        EXPECT_EQ(readDesignFile(path, DesignFileKind::Design).error, expected) << to_string(kind);
        const util_SaveData::RestoreResult r = util_SaveData::restore(path);
        EXPECT_EQ(r.error, expected) << to_string(kind);
        EXPECT_EQ(r.added.added, 0) << to_string(kind);
        EXPECT_TRUE(holds(saved)) << to_string(kind);
        fs::remove(path);
    }
    EXPECT_LT(peakMemoryBytes(), kEndlessReadMemoryBytes);
}
