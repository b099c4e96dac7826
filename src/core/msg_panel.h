// The message panel every scene has: one text and a close button over a dim
// backdrop that keeps presses from reaching the scene behind it.
#pragma once

#include <string>

#include "platform/ui/button_view.h"
#include "platform/ui/text_view.h"

class obj_msgPanel : public brastel::ui::View {
public:
    // Hidden until opened. A scene with two message panels names the second.
    explicit obj_msgPanel(std::string name = "obj_msgPanel");
    const char* typeName() const override { return "MsgPanel"; }

    // Puts `msgText` into the text view and shows the panel; while shown, a
    // second call just replaces the text.
    void openPanl(std::string msgText);
    // Hides the panel; bound to its close button ("hidePanl").
    void hidePanl();

    const std::string& text() const { return m_msgText->text(); }

    brastel::ui::TextView* m_msgText = nullptr;
    brastel::ui::ButtonView* m_closeBtn = nullptr;
};
