// The PostgreSQL store's look-up of one design for its public page.
#include "server/design_blob.h"
#include "server/pg_store.h"

#include "platform/log.h"

namespace brastel::server {

FoundDesign PgStore::findDesign(int64_t infoNo) {
    FoundDesign found;
    auto db = m_pool->borrow();
    if (!db) return failedWith<FoundDesign>(StoreError::Unavailable);
    PgResult row = db->run("gallery_design",
                           "SELECT uploaded, good_cnt, dl_cnt, hidden, jitem_cnt, fields, jewels FROM design "
                           "WHERE info_no = $1::bigint",
                           {infoNo});
    if (!row.ok()) return failedWith<FoundDesign>(StoreError::Unavailable);
    if (row.rows() == 1) {
        found.uploaded = row.integer(0, 0);
        if (row.integer(0, 3) != 0) {
            found.state = DesignState::Hidden;
            return found;
        }
        found.design.infoNo = infoNo;
        found.design.goodCnt = int32_t(row.integer(0, 1));
        found.design.dlcnt = int32_t(row.integer(0, 2));
        if (!decodeDesign(row.bytes(0, 5), row.bytes(0, 6), int32_t(row.integer(0, 4)), &found.design)) {
            logWarning("database: design " + std::to_string(infoNo) + " is stored damaged; not shown");
            return failedWith<FoundDesign>(StoreError::Unavailable);
        }
        found.state = DesignState::Listed;
        return found;
    }
    // A missing number the identity has passed was given out once. An
    // upload rolled back also uses up its number, which then reads as
    // removed: no design ever showed under it either way.
    PgResult last = db->run("gallery_last_number",
                            "SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM design_info_no_seq");
    if (!last.ok()) return failedWith<FoundDesign>(StoreError::Unavailable);
    if (last.rows() == 1 && infoNo > 0 && infoNo <= last.integer(0, 0)) found.state = DesignState::Removed;
    return found;
}

} // namespace brastel::server
