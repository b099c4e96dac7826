// The store's own message card: what a file action, a recovery or a mended
// start-up did, in words long enough to name files and folders (the scene's
// message panel holds a few short lines). An optional second button leads on,
// e.g. to "Recover set-aside designs".
#pragma once

#include <functional>
#include <string>

#include "platform/ui/button_view.h"
#include "platform/ui/text_view.h"

class StoreMessagePanel : public brastel::ui::View {
public:
    // Hidden until opened.
    explicit StoreMessagePanel(std::string name = "m_storeMsgPanel");
    const char* typeName() const override { return "StoreMessagePanel"; }

    // Shows the card. `detail` is set in smaller type under the message (file
    // names, folders); `actionLabel` non-empty shows the second button, which
    // hides the card and calls `onAction`.
    void openPanl(const std::string& title, const std::string& message, const std::string& detail = {},
                  const std::string& actionLabel = {}, std::function<void()> onAction = {});
    void hidePanl();

    brastel::ui::TextView* m_titleText = nullptr;
    brastel::ui::TextView* m_msgText = nullptr;
    brastel::ui::TextView* m_detailText = nullptr;
    brastel::ui::ButtonView* m_closeBtn = nullptr;  // "hideStoreMsg"
    brastel::ui::ButtonView* m_actionBtn = nullptr; // "onStoreMsgAction"

private:
    brastel::ui::View* m_card = nullptr;
    std::function<void()> m_onAction;
};

// Breaks `text` into lines of at most `width` columns (a character one, a
// wide Japanese one two) at spaces, after a '/' in a long path, or between
// Japanese characters (not before a closing mark); a word longer than a line
// stays whole. Existing breaks stay.
std::string wrapLines(const std::string& text, size_t width);
