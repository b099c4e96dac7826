// A view that takes typing (a path card, a hex field). The app hands keyboard
// text and the editing keys to the topmost shown one that takes typing now:
// a card takes it while it is shown, a small field only after a tap on it,
// so the editor's own keys act while the field sits unused.
#pragma once

#include <string>

#include "platform/ui/view.h"

namespace brastel::ui {

class TextEntry {
public:
    virtual ~TextEntry() = default;
    virtual void typeText(const std::string& utf8) = 0;
    virtual void backspace() = 0;
    virtual void accept() = 0; // Return
    virtual void cancel() = 0; // Escape
    // Whether typing goes here now.
    virtual bool takesTyping() const { return true; }
    // A pointer went down outside this view while it took typing (the user
    // left the field).
    virtual void pointerElsewhere() {}
};

// The last shown view in drawing order under `root` that takes typing, or null.
TextEntry* findTextEntry(View& root);

// Tells the view that takes typing under `root` that a pointer went down on
// `pressed` (null: on nothing), when that is outside it.
void notifyPointerDown(View& root, View* pressed);

} // namespace brastel::ui
