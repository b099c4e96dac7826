// The SQLite store's look-up of one design for its public page.
#include "server/design_blob.h"
#include "server/sqlite_store.h"

#include "platform/log.h"

namespace brastel::server {

FoundDesign SqliteStore::findDesign(int64_t infoNo) {
    FoundDesign found;
    SqliteConnection* db = connection();
    if (!db) return failedWith<FoundDesign>(StoreError::Unavailable);
    SqliteTransaction txn(*db, SqliteTransaction::Kind::Read);
    if (!txn.begun()) return failedWith<FoundDesign>(StoreError::Unavailable);
    auto row = db->prepare("SELECT uploaded, good_cnt, dl_cnt, hidden, jitem_cnt, fields, jewels FROM design "
                           "WHERE info_no = ?1");
    int rc = row.bind(1, infoNo).step();
    if (rc == SQLITE_ROW) {
        found.uploaded = row.columnInt(0);
        if (row.columnInt(3) != 0) {
            found.state = DesignState::Hidden;
            return found;
        }
        found.design.infoNo = infoNo;
        found.design.goodCnt = int32_t(row.columnInt(1));
        found.design.dlcnt = int32_t(row.columnInt(2));
        if (!decodeDesign(row.columnBlob(5), row.columnBlob(6), int32_t(row.columnInt(4)), &found.design)) {
            logWarning("database: design " + std::to_string(infoNo) + " is stored damaged; not shown");
            return failedWith<FoundDesign>(StoreError::Unavailable);
        }
        found.state = DesignState::Listed;
        return found;
    }
    if (rc != SQLITE_DONE) return failedWith<FoundDesign>(StoreError::Unavailable);
    // Numbers are never given out again (AUTOINCREMENT) and only a removal
    // deletes a design, so a missing number at or below the last one given
    // out was a design once.
    auto last = db->prepare("SELECT seq FROM sqlite_sequence WHERE name = 'design'");
    rc = last.step();
    if (rc == SQLITE_ROW && infoNo > 0 && infoNo <= last.columnInt(0)) found.state = DesignState::Removed;
    else if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failedWith<FoundDesign>(StoreError::Unavailable);
    return found;
}

} // namespace brastel::server
