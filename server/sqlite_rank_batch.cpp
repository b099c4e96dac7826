/*
 * Sums count changes in two ordered maps, one for the change in progress and one for the group,
 * and turns them into rank table rows on flush. Each run of add() calls must end with endChange(),
 * since flush() writes only what that merged. Until then pendingAbove() reads both maps, so it
 * also sees the unfinished change.
 */
#include "server/sqlite_rank_batch.h"

#include "server/sqlite_schema.h"

namespace brastel::server {

void RankBatch::add(int mode, int64_t sortKey, int64_t infoNo, int64_t delta) {
    m_change[{mode, sortKey, infoNo >> kRankFineShift}] += delta;
}

void RankBatch::endChange(bool kept) {
    if (kept) {
        for (const auto& [row, delta] : m_change) m_group[row] += delta;
    }
    m_change.clear();
}

void RankBatch::discard() {
    m_change.clear();
    m_group.clear();
}

int64_t RankBatch::above(const Deltas& deltas, int mode, int64_t sortKey) {
    int64_t n = 0;
    // Starts at the next key up, as INT64_MIN sorts before any run number; sortKey must be below
    // INT64_MAX.
    for (auto it = deltas.lower_bound({mode, sortKey + 1, INT64_MIN}); it != deltas.end() && it->first.mode == mode; ++it) {
        n += it->second;
    }
    return n;
}

int64_t RankBatch::pendingAbove(int mode, int64_t sortKey) const {
    return above(m_group, mode, sortKey) + above(m_change, mode, sortKey);
}

bool RankBatch::flush(SqliteConnection& db) {
    // Summed per row of each level; rows whose changes cancel are not written.
    constexpr int kFinesPerBlock = kRankBlockShift - kRankFineShift;
    // Units of one sort key come out ascending, as bumpRankRow() needs to find older neighbours
    // already right. Design 70000 falls in run 2187, block 68, super-block 1.
    std::map<std::tuple<int, int, int64_t, int64_t>, int64_t> rows; // level, mode, sort key, unit
    for (const auto& [row, delta] : m_group) {
        if (delta == 0) continue;
        const int64_t block = row.fine >> kFinesPerBlock;
        rows[{int(RankLevel::KeyGroup), row.mode, 0, row.sortKey >> kRankKeyGroupShift}] += delta;
        rows[{int(RankLevel::Key), row.mode, row.sortKey, 0}] += delta;
        rows[{int(RankLevel::Super), row.mode, row.sortKey, block >> kRankSuperShift}] += delta;
        rows[{int(RankLevel::Block), row.mode, row.sortKey, block}] += delta;
        rows[{int(RankLevel::Fine), row.mode, row.sortKey, row.fine}] += delta;
    }
    // Emptied before the first write, so a failed flush cannot be retried: the transaction has to
    // be rolled back.
    m_group.clear();
    m_change.clear();
    std::map<int, std::map<int64_t, int64_t>> keys; // mode, sort key: net change
    for (const auto& [row, delta] : rows) {
        const auto& [level, mode, sortKey, unit] = row;
        if (delta == 0) continue;
        if (!bumpRankRow(db, RankLevel(level), mode, sortKey, unit, delta)) return false;
        // Newest first has one key, with nothing above it.
        if (RankLevel(level) == RankLevel::Key && mode != kModeNewest) keys[mode][sortKey] += delta;
    }
    // Comes after all rows are written, because each key's count above is read from its higher
    // neighbour's final n.
    for (const auto& [mode, deltas] : keys) {
        if (!shiftKeysAbove(db, mode, deltas)) return false;
    }
    return true;
}

} // namespace brastel::server
