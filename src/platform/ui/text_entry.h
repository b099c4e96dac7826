// A view that takes typing while it is shown (a path field). The app hands
// keyboard text and the editing keys to the topmost shown one; no view holds
// a focus of its own.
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
};

// The last shown view in drawing order under `root` that takes typing, or null.
TextEntry* findTextEntry(View& root);

} // namespace brastel::ui
