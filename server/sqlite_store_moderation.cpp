// The SQLite store's moderation queue: designs that reports hid, which an
// operator lists, restores or removes (brastel-server moderate).
#include "server/sqlite_store.h"

namespace brastel::server {

std::optional<std::vector<SqliteStore::Hidden>> SqliteStore::moderationQueue() {
    SqliteConnection* db = connection();
    if (!db) return std::nullopt;
    // The left joins keep a design that has no report rows, with both counts at 0. The second
    // count merges reporters that share a registration address, while a device without one counts
    // by itself: two devices at one address plus one with a null address give 3 reports from 2
    // sources.
    auto rows = db->prepare("SELECT d.info_no, d.account_id, d.uploaded, count(v.account_id), "
                            "count(DISTINCT coalesce(v.reg_address, 'device ' || v.account_id)) FROM design d "
                            "LEFT JOIN design_report r ON r.info_no = d.info_no LEFT JOIN device v ON "
                            "v.account_id = r.account_id WHERE d.moderation = 1 GROUP BY d.info_no ORDER BY d.info_no");
    std::vector<Hidden> out;
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW) {
        out.push_back({rows.columnInt(0), rows.columnInt(1), rows.columnInt(2), rows.columnInt(3), rows.columnInt(4)});
    }
    // A step that fails midway discards the rows read so far, so a caller gets the full queue or
    // nullopt, and an empty vector means nothing is waiting.
    if (rc != SQLITE_DONE) return std::nullopt;
    return out;
}

StoreError SqliteStore::restore(int64_t infoNo) {
    StoreError outcome = StoreError::NotFound;
    bool committed = write([&](SqliteConnection& db) {
        outcome = StoreError::NotFound;
        auto design = db.prepare("SELECT good_cnt, dl_cnt, account_id FROM design WHERE info_no = ?1 AND "
                                 "moderation = 1 AND hidden = 1");
        int rc = design.bind(1, infoNo).step();
        // No matching row still returns true, since false would mean a database failure; outcome
        // then stays NotFound.
        if (rc != SQLITE_ROW) return rc == SQLITE_DONE;
        int64_t goodCnt = design.columnInt(0), dlCnt = design.columnInt(1), owner = design.columnInt(2);
        auto update = db.prepare("UPDATE design SET hidden = 0, moderation = 2 WHERE info_no = ?1");
        // The flags and the ranking change under one savepoint, so if moveListed fails the design
        // goes back to hidden and waiting.
        if (!update.bind(1, infoNo).run() || !moveListed(db, infoNo, goodCnt, dlCnt, owner, 1)) return false;
        outcome = StoreError::None;
        return true;
    });
    // The work may have set None before its group failed to commit, so outcome counts only once
    // write succeeds.
    return committed ? outcome : StoreError::Unavailable;
}

StoreError SqliteStore::remove(int64_t infoNo) {
    StoreError outcome = StoreError::NotFound;
    bool committed = write([&](SqliteConnection& db) {
        outcome = StoreError::NotFound;
        // A waiting design is already out of every count, so only its rows go.
        auto design = db.prepare("DELETE FROM design WHERE info_no = ?1 AND moderation = 1 AND hidden = 1");
        if (!design.bind(1, infoNo).run()) return false;
        // Read before the deletes below, which would replace this count with their own.
        if (db.changes() == 0) return true;
        for (const char* sql : {"DELETE FROM design_like WHERE info_no = ?1", "DELETE FROM design_download WHERE info_no = ?1",
                                "DELETE FROM design_report WHERE info_no = ?1"}) {
            auto stmt = db.prepare(sql);
            if (!stmt.bind(1, infoNo).run()) return false;
        }
        outcome = StoreError::None;
        return true;
    });
    return committed ? outcome : StoreError::Unavailable;
}

} // namespace brastel::server
