#include "platform/ui/text_entry.h"

namespace brastel::ui {

TextEntry* findTextEntry(View& root) {
    if (!root.isVisible()) return nullptr;
    // Later siblings draw on top, so the search runs from the last child.
    const auto& children = root.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (TextEntry* found = findTextEntry(**it)) return found;
    }
    return dynamic_cast<TextEntry*>(&root);
}

} // namespace brastel::ui
