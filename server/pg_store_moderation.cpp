// The PostgreSQL store's moderation queue (brastel-server moderate): the
// same three operations as the SQLite store's, each one transaction that
// the other servers hear of like any change.
#include "server/pg_store.h"
#include "server/pg_schema.h"

namespace brastel::server {

// Nothing is returned when no connection can be had or the query fails; an empty vector means that
// no design is waiting.
std::optional<std::vector<HiddenDesign>> PgStore::moderationQueue() {
    auto db = m_pool->borrow();
    if (!db) return std::nullopt;
    // The left joins keep a design that has no reports, with both counts zero. A reporter without
    // a registered address counts as an address of its own: three reporters, two sharing an
    // address and one with none, give 3 reports from 2 addresses.
    PgResult rows = db->run("moderation_queue",
                            "SELECT d.info_no, d.account_id, d.uploaded, count(v.account_id), count(DISTINCT "
                            "coalesce(v.reg_address, 'device ' || v.account_id)) FROM design d LEFT JOIN design_report "
                            "r ON r.info_no = d.info_no LEFT JOIN device v ON v.account_id = r.account_id WHERE "
                            "d.moderation = 1 GROUP BY d.info_no ORDER BY d.info_no");
    if (!rows.ok()) return std::nullopt;
    std::vector<HiddenDesign> out;
    for (int r = 0; r < rows.rows(); ++r) {
        out.push_back({rows.integer(r, 0), rows.integer(r, 1), rows.integer(r, 2), rows.integer(r, 3),
                       rows.integer(r, 4)});
    }
    return out;
}

// Only a hidden design with moderation 1 matches, and the update sets it to 2, so a second call
// for the same design gives NotFound.
StoreError PgStore::restore(int64_t infoNo) {
    StoreError outcome = StoreError::NotFound;
    bool committed = write([&](PgConnection& db) {
        // Reset here because write() may run this again after a deadlock, and the earlier attempt
        // may have set None.
        outcome = StoreError::NotFound;
        PgResult design = db.run("moderation_restore",
                                 "UPDATE design SET hidden = 0, moderation = 2 WHERE info_no = $1::bigint AND "
                                 "moderation = 1 AND hidden = 1 RETURNING good_cnt, dl_cnt, account_id",
                                 {infoNo});
        if (!design.ok()) return false;
        // True ends the transaction normally with NotFound still set; false would report a missing
        // design as a database failure.
        if (design.rows() == 0) return true;
        if (!db.run("owner_relisted",
                    "UPDATE device SET listed_uploads = listed_uploads + 1 WHERE account_id = $1::bigint",
                    {design.integer(0, 2)})
                 .ok()) {
            return false;
        }
        // Puts the design back into the three rankings under its current counts: with 5 likes and
        // 12 downloads the values are 0, 5 and 12.
        if (!applyRankChanges(db, {{1, 0, infoNo, 1}, {2, design.integer(0, 0), infoNo, 1},
                                   {3, design.integer(0, 1), infoNo, 1}})) {
            return false;
        }
        outcome = StoreError::None;
        return true;
    });
    // The outcome counts only after a commit, since it may already be None when the commit itself
    // fails.
    return committed ? outcome : StoreError::Unavailable;
}

StoreError PgStore::remove(int64_t infoNo) {
    StoreError outcome = StoreError::NotFound;
    bool committed = write([&](PgConnection& db) {
        outcome = StoreError::NotFound;
        // A waiting design is already out of every count, so only its rows go.
        PgResult design = db.run("moderation_remove",
                                 "DELETE FROM design WHERE info_no = $1::bigint AND moderation = 1 AND hidden = 1",
                                 {infoNo});
        if (!design.ok()) return false;
        // The DELETE returns no rows, so the affected count tells whether a design matched.
        if (design.affected() == 0) return true;
        static constexpr const char* kMarks[][2] = {
            {"remove_likes", "DELETE FROM design_like WHERE info_no = $1::bigint"},
            {"remove_downloads", "DELETE FROM design_download WHERE info_no = $1::bigint"},
            {"remove_reports", "DELETE FROM design_report WHERE info_no = $1::bigint"},
        };
        // A failure here undoes the design's deletion too, so its marks never outlive it.
        for (const auto& mark : kMarks) {
            if (!db.run(mark[0], mark[1], {infoNo}).ok()) return false;
        }
        outcome = StoreError::None;
        return true;
    });
    return committed ? outcome : StoreError::Unavailable;
}

} // namespace brastel::server
