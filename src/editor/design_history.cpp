/*
 * Moves whole snapshots between two stacks around m_current, which should equal the live design
 * after each call. Undo and redo both record a pending change first, then shift one snapshot
 * across and restore it.
 */
#include "editor/design_history.h"

namespace brastel::editor {

namespace {

size_t snapshotBytes(const DesignSnapshot& s) {
    // Counts capacity rather than size, since reserved space is held too.
    size_t n = sizeof(s) + s.jewels.capacity() * sizeof(structJewel);
    for (const structJewel& j : s.jewels) {
        // Strings within the small-string buffer cost nothing extra.
        if (j.name.capacity() > 15) n += j.name.capacity() + 1;
        if (j.uuid.capacity() > 15) n += j.uuid.capacity() + 1;
    }
    return n;
}

} // namespace

DesignHistory& DesignHistory::instance() {
    static DesignHistory history;
    return history;
}

void DesignHistory::clear() {
    m_undo.clear();
    m_redo.clear();
    m_current = util_ItemInfo::snapshot();
}

bool DesignHistory::record() {
    if (util_ItemInfo::matches(m_current)) return false;
    // Leaves m_current moved-from until the new snapshot below replaces it.
    m_undo.push_back(std::move(m_current));
    if (m_undo.size() > kMaxSteps) m_undo.pop_front();
    m_redo.clear();
    m_current = util_ItemInfo::snapshot();
    return true;
}

bool DesignHistory::undo() {
    record();
    if (m_undo.empty()) return false;
    m_redo.push_back(std::move(m_current));
    m_current = std::move(m_undo.back());
    m_undo.pop_back();
    util_ItemInfo::restore(m_current);
    return true;
}

bool DesignHistory::redo() {
    // A pending change empties the redo list here, so redo then returns false.
    record();
    if (m_redo.empty()) return false;
    m_undo.push_back(std::move(m_current));
    m_current = std::move(m_redo.back());
    m_redo.pop_back();
    util_ItemInfo::restore(m_current);
    return true;
}

// Without this, the next record() would take the tidying for a new step and clear the redo list.
void DesignHistory::rebase() { m_current = util_ItemInfo::snapshot(); }

size_t DesignHistory::memoryBytes() const {
    size_t n = snapshotBytes(m_current);
    for (const DesignSnapshot& s : m_undo) n += snapshotBytes(s);
    for (const DesignSnapshot& s : m_redo) n += snapshotBytes(s);
    return n;
}

} // namespace brastel::editor
