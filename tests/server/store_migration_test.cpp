// A database written by an earlier server (schema 4, and schema 6, the one
// before the counts of positions of most liked and most downloaded) is
// upgraded in place on open: its designs keep their numbers, counts and
// order in every mode, a design its reports hid waits in the moderation
// queue, and new changes go on from there.
#include "server/design_blob.h"
#include "server/sqlite_schema.h"
#include "server/sqlite_store.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace brastel;
using namespace brastel::server;
using protocol::ListMode;

namespace {

// Collects the first column of every row in the order the query gives them, so an ORDER BY carries
// over into the vector. No rows give an empty one.
std::vector<int64_t> column(SqliteConnection& db, const char* sql) {
    std::vector<int64_t> out;
    auto rows = db.prepare(sql);
    while (rows.step() == SQLITE_ROW) out.push_back(rows.columnInt(0));
    return out;
}

// A schema-4 server's file: its schema, designs, likes and reports, and the
// ranking tables it kept; then, for a later `schema`, what the migrations up
// to it made of that file.
void writeSchema(const std::string& path, int schema) {
    SqliteConnection db;
    std::string error;
    ASSERT_TRUE(db.open(path, 1000, &error)) << error;
    // Stops at schema 4, so that the rows below go into the tables as they were then.
    ASSERT_TRUE(migrateSchema(db, &error, 4)) << error;
    ASSERT_TRUE(db.exec("INSERT INTO device (uuid, os_info, os, created) VALUES ('a', 't', '20', 1), "
                        "('b', 't', '20', 1), ('c', 't', '20', 1)",
                        &error))
        << error;
    saveItemInfo design;
    auto fields = encodeFields(design);
    auto jewels = encodeJewels(design);
    // The 2100 numbers span three blocks of 1024. Like counts run up to 89, which fills two groups
    // of 64 sort keys, and download counts only from 0 to 4, so that most places are decided by
    // the tie-break on the number.
    for (int i = 1; i <= 2100; ++i) {
        auto insert = db.prepare("INSERT INTO design (account_id, uploaded, good_cnt, dl_cnt, jitem_cnt, fields, "
                                 "jewels) VALUES (?1, ?2, ?3, ?4, 0, ?5, ?6)");
        ASSERT_TRUE(insert.bind(1, 1 + i % 3).bind(2, i).bind(3, i % 7 == 0 ? i % 90 : 0).bind(4, i % 5)
                        .bindBlob(5, fields).bindBlob(6, jewels).run());
    }
    // The order of the statements matters. Design 1500 is hidden first, so that no later count
    // includes it: newest first, the blocks hold 1023, 1023 and 53 designs, 2099 in all.
    // `rank_super` and `rank_key` are summed from `rank_block`, and `rank_key_group` from
    // `rank_key`, so each table must be filled before the one that reads it. A design with 70
    // likes, for example, counts in key 70 and in key group 70 >> 6 = 1.
    ASSERT_TRUE(db.exec("UPDATE design SET hidden = 1, report_cnt = 3 WHERE info_no = 1500; "
                        "INSERT INTO design_report VALUES (1500, 1, 1), (1500, 2, 1), (1500, 3, 1); "
                        "INSERT INTO design_like VALUES (7, 1, 1), (14, 1, 1);"
                        "UPDATE device SET listed_uploads = (SELECT count(*) FROM design WHERE hidden = 0 AND "
                        "design.account_id = device.account_id);"
                        "INSERT INTO rank_block SELECT 1, 0, info_no >> 10, count(*) FROM design WHERE hidden = 0 "
                        "GROUP BY info_no >> 10;"
                        "INSERT INTO rank_block SELECT 2, good_cnt, info_no >> 10, count(*) FROM design WHERE hidden "
                        "= 0 GROUP BY good_cnt, info_no >> 10;"
                        "INSERT INTO rank_block SELECT 3, dl_cnt, info_no >> 10, count(*) FROM design WHERE hidden = "
                        "0 GROUP BY dl_cnt, info_no >> 10;"
                        "INSERT INTO rank_super SELECT mode, sort_key, block >> 6, sum(n) FROM rank_block GROUP BY "
                        "mode, sort_key, block >> 6;"
                        "INSERT INTO rank_key SELECT mode, sort_key, sum(n) FROM rank_block GROUP BY mode, sort_key;"
                        "INSERT INTO rank_key_group SELECT mode, sort_key >> 6, sum(n) FROM rank_key GROUP BY mode, "
                        "sort_key >> 6;",
                        &error))
        << error;
    // With `schema` 4 the file is already there; with 6 the later migrations run over filled
    // tables, as they would have on a server in use.
    ASSERT_TRUE(migrateSchema(db, &error, schema)) << error;
}

} // namespace

TEST(StoreMigration, AnEarlierSchemaIsUpgradedInPlace) {
    for (int schema : {4, 6}) {
        SCOPED_TRACE("from schema " + std::to_string(schema));
        auto dir = freshTestDir("migrate");
        std::string path = (dir / "old.sqlite").string(), error;
        writeSchema(path, schema);
        {
            // Opening the store is what upgrades the file; nothing else here migrates it.
            auto store = SqliteStore::open(path, StoreLimits{}, &error);
            ASSERT_TRUE(store) << error;
            // A second connection beside the store's own reads the design table directly, so the
            // expected order does not come from the ranking under test.
            SqliteConnection db;
            ASSERT_TRUE(db.open(path, 1000, &error)) << error;
            EXPECT_EQ(column(db, "PRAGMA user_version"), std::vector<int64_t>{kSqliteSchemaVersion});

            // Each query is the plain sort its mode must match, with ties going to the higher
            // number, the newer design.
            struct Mode {
                ListMode mode;
                const char* order;
            } modes[] = {
                {ListMode::Newest, "SELECT info_no FROM design WHERE hidden = 0 ORDER BY info_no DESC"},
                {ListMode::MostLiked,
                 "SELECT info_no FROM design WHERE hidden = 0 ORDER BY good_cnt DESC, info_no DESC"},
                {ListMode::MostDownloaded,
                 "SELECT info_no FROM design WHERE hidden = 0 ORDER BY dl_cnt DESC, info_no DESC"},
            };
            for (const Mode& m : modes) {
                std::vector<int64_t> expected = column(db, m.order), listed;
                // Pages of 4 over 2099 designs: the last one starts at offset 2096 and holds 3.
                // Joined together they must give the sorted list with no gap or repeat, also where
                // a page crosses from one block or key to the next.
                for (int64_t offset = 0; offset < int64_t(expected.size()); offset += 4) {
                    ListingPage page = store->listPage(m.mode, Device{1}, offset, 4);
                    ASSERT_EQ(page.error, StoreError::None);
                    // All 2100 designs but the hidden 1500, in each mode.
                    ASSERT_EQ(page.total, 2099);
                    for (const saveItemInfo& d : page.designs) listed.push_back(d.infoNo);
                }
                EXPECT_EQ(listed, expected) << "mode " << int(m.mode);
            }
            auto queue = store->moderationQueue();
            ASSERT_TRUE(queue);
            ASSERT_EQ(queue->size(), 1u);
            EXPECT_EQ((*queue)[0].infoNo, 1500);
            EXPECT_EQ((*queue)[0].reports, 3);
            // These come from the two like rows of account 1, not from `good_cnt`, which was
            // filled in independently of them.
            EXPECT_EQ(store->likesOf(Device{1}), (std::vector<int64_t>{7, 14}));

            // The time lies far beyond the seeded uploads, the last of which is at 2100, to leave
            // room for the upload interval. The new number must follow the highest one in the old
            // file.
            UploadResult next = store->addDesign(Device{2}, saveItemInfo{}, "192.0.2.1", 100000);
            ASSERT_EQ(next.error, StoreError::None);
            EXPECT_EQ(next.infoNo, 2101);
            EXPECT_EQ(store->restore(1500), StoreError::None);
            // The 2099 listed before, the new upload and the restored 1500. A page size of 0 is
            // enough, since only the total is looked at.
            EXPECT_EQ(store->listPage(ListMode::Newest, Device{1}, 0, 0).total, 2101);
        }
        // The store and the first connection are closed by now, so this one checks the file as
        // they left it. SQLite answers the check with the single row "ok" when it finds no damage.
        SqliteConnection db;
        ASSERT_TRUE(db.open(path, 1000, &error)) << error;
        auto check = db.prepare("PRAGMA integrity_check");
        ASSERT_EQ(check.step(), SQLITE_ROW);
        EXPECT_EQ(check.columnText(0), "ok");
        std::filesystem::remove_all(dir);
    }
}
