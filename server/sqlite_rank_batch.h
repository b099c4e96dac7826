// The ranking counts' changes of one group of writes, summed in memory and
// written once before the group commits: a group of uploads into one block
// then costs one update per count row instead of fifteen per upload, which
// was some 40 % of an upload's time on the writer. Each change's part is
// kept apart until the change is known to stay, so a change rolled back to
// its savepoint takes its counts with it. Writer thread only.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <tuple>

#include "server/sqlite_handle.h"

namespace brastel::server {

class RankBatch {
public:
    // One design entering (+1) or leaving (-1) `mode`'s order under `sortKey`.
    void add(int mode, int64_t sortKey, int64_t infoNo, int64_t delta);
    // The current change is done: keep its part, or drop it.
    void endChange(bool kept);
    // The group's transaction is gone: drop everything.
    void discard();
    // Writes the kept parts and empties the batch.
    [[nodiscard]] bool flush(SqliteConnection& db);
    // Designs above `sortKey` in `mode` that the batch adds (or, negative,
    // removes), to complete what the database says.
    int64_t pendingAbove(int mode, int64_t sortKey) const;

private:
    struct Row {
        int mode;
        int64_t sortKey;
        int64_t fine; // the 32-number run
        auto operator<=>(const Row&) const = default;
    };
    using Deltas = std::map<Row, int64_t>;
    static int64_t above(const Deltas& deltas, int mode, int64_t sortKey);
    Deltas m_change, m_group;
};

} // namespace brastel::server
