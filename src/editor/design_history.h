// The main editor's undo and redo: a list of whole-design snapshots. A step
// is recorded whenever the live design differs from the last one seen at a
// quiet moment (no pointer held), so a drag, a held step button or a
// colour-picker stroke is one step, and every way of changing the design --
// the editor, the jewels, a reset, a load, the face scene -- is covered
// without each of them having to report.
#pragma once

#include <cstddef>
#include <deque>

#include "core/item_info.h"

namespace brastel::editor {

class DesignHistory {
public:
    // Steps kept each way; the oldest are dropped beyond it.
    static constexpr size_t kMaxSteps = 200;

    // The one history of the process' live design.
    static DesignHistory& instance();
    // Forgets every step and takes the live design as the starting point.
    static void resetState() { instance().clear(); }

    // Takes the live design as the point to return to, forgetting every step.
    void clear();
    // Records the change since the last call as one step, if there was one.
    // Returns whether a step was recorded.
    bool record();
    // Puts the design back one step (recording a pending change first); false
    // when there is nothing to undo.
    bool undo();
    bool redo();
    // Takes the live design as the current point without recording a step
    // (after the editor tidied it while showing an undone step).
    void rebase();

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    size_t undoCount() const { return m_undo.size(); }
    size_t redoCount() const { return m_redo.size(); }
    // Bytes the snapshots hold (their own and their jewels').
    size_t memoryBytes() const;

private:
    DesignSnapshot m_current = util_ItemInfo::snapshot();
    std::deque<DesignSnapshot> m_undo, m_redo;
};

} // namespace brastel::editor
