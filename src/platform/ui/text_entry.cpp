#include "platform/ui/text_entry.h"

namespace brastel::ui {

TextEntry* findTextEntry(View& root) {
    if (!root.isVisible()) return nullptr;
    // Later siblings draw on top, so the search runs from the last child.
    const auto& children = root.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (TextEntry* found = findTextEntry(**it)) return found;
    }
    auto* entry = dynamic_cast<TextEntry*>(&root);
    return entry && entry->takesTyping() ? entry : nullptr;
}

void notifyPointerDown(View& root, View* pressed) {
    TextEntry* entry = findTextEntry(root);
    auto* field = dynamic_cast<View*>(entry);
    if (!field) return;
    for (View* v = pressed; v; v = v->parent())
        if (v == field) return;
    entry->pointerElsewhere();
}

} // namespace brastel::ui
