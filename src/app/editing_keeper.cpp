/*
 * Carries the design between the live editor state and its file. m_kept mirrors what the file is
 * known to hold, and comparing the live design with it decides whether a write is needed.
 */
#include "app/editing_keeper.h"

#include <algorithm>

#include "core/pref_keys.h"
#include "figure/armor_panel.h"
#include "platform/log.h"
#include "platform/pref_store.h"
#include "storage/editing_design.h"

namespace brastel {

void EditingKeeper::loadAtStart() {
    if (!m_services.dataDir || !m_services.prefs) return;
    if (m_services.prefs->getInt(pref_keys::kTtrEnd, 0) == 0) return;
    const EditingDesign kept = readEditingDesign(*m_services.dataDir);
    if (kept.outcome == EditingLoad::Unreadable) {
        logWarning("the design being edited when the app last closed cannot be read (" + kept.detail +
                   "); the editor starts with a new design and the file is kept as " +
                   std::string(kEditingDesignFile) + ".unreadable");
        return;
    }
    if (kept.outcome != EditingLoad::Loaded) return;
    if (!kept.detail.empty()) logWarning("the design being edited " + kept.detail);
    // The loop below lifts the counter past every kept identity: with jewels 3 and 7, a counter at
    // 0 becomes 8, while one at 20 stays.
    util_ItemInfo::restore(kept.design);
    // New jewels take identities after those of the kept ones.
    for (const structJewel& j : kept.design.jewels)
        obj_armorPanel::m_addItemID = std::max(obj_armorPanel::m_addItemID, j.itemAddID + 1);
    // Matches the file just read, so an untouched design is not written again.
    m_kept = kept.design;
    m_haveKept = true;
}

void EditingKeeper::tick(double now, std::string_view scene) {
    if (now < m_nextLook) return;
    // Counted from this look, not from the old deadline: a frame at 2.3 sets the next look to 4.3.
    // It moves on outside the editors too.
    m_nextLook = now + kKeepEverySeconds;
    if (editing(scene)) keepIfChanged();
}

void EditingKeeper::finish(std::string_view scene) {
    if (editing(scene)) keepIfChanged();
}

void EditingKeeper::keepIfChanged() {
    if (!m_services.dataDir) return;
    if (m_haveKept && util_ItemInfo::matches(m_kept)) return;
    const DesignSnapshot now = util_ItemInfo::snapshot();
    if (!writeEditingDesign(*m_services.dataDir, now)) {
        // Tried again at the next look; the design in memory is unchanged.
        logWarning("cannot keep the design being edited in " + m_services.dataDir->pathOf(kEditingDesignFile).string() +
                   " (is the disk full?); it is tried again in a few seconds");
        return;
    }
    // Set only after a successful write; after a failure the design still differs, which is what
    // brings the retry.
    m_kept = now;
    m_haveKept = true;
}

} // namespace brastel
