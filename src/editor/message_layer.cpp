/*
 * Reduces the sibling indices of up to two message panels to one insertion index, the lower of
 * those present.
 */
#include "editor/message_layer.h"

#include <algorithm>

#include "core/msg_panel.h"
#include "editor/go_main.h"

namespace brastel::editor {

size_t indexBelowMessages(const go_Main& c, const ui::View& root) {
    size_t at = root.childCount();
    if (c.m_uploadTimeKakuninPanel) at = c.m_uploadTimeKakuninPanel->siblingIndex();
    // With the panels at 7 and 5 this gives 5, below both.
    if (c.m_obj_msgPanel) at = std::min(at, c.m_obj_msgPanel->siblingIndex());
    return at;
}

} // namespace brastel::editor
