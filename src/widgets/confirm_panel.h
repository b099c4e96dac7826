// A modal question with two answers: a dim backdrop that keeps presses from
// reaching the views behind it, a card with a title and an explanation of
// what the answer will do, and an accept and a cancel button named after the
// handlers they call. The save, load and delete confirmations are all one;
// those that show their design are a DesignConfirmPanel (browser/), which
// puts the figure in the room this card leaves for it.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/button_view.h"
#include "platform/ui/text_view.h"

// How the accept button looks: a plain action or one that removes something.
enum class AcceptStyle { Normal, Destructive };

struct ConfirmPanelLook {
    std::string title;       // the question, e.g. "Delete this design?"
    std::string message;     // what happens, line breaks with "\n"
    std::string acceptLabel; // e.g. "Delete"
    std::string acceptName;  // view name of the accept button, e.g. "delItem2"
    std::string cancelName;  // view name of the cancel button, e.g. "hideKakuninn"
    AcceptStyle style = AcceptStyle::Normal;
    // Whether the card leaves room above the message for the design the
    // question is about.
    bool showsDesign = false;
};

class ConfirmPanel : public brastel::ui::View {
public:
    // The height the card grows by for a design, and the centre of the
    // design's stage in the panel, for looks with showsDesign.
    static constexpr float kDesignRoom = 380;
    static constexpr float kDesignStageY = 160 + kDesignRoom / 2;

    // Hidden until shown.
    ConfirmPanel(std::string name, const ConfirmPanelLook& look);
    const char* typeName() const override { return "ConfirmPanel"; }

    std::function<void()> onAccept;
    std::function<void()> onCancel;

    void setMessage(std::string message) { m_message->setText(std::move(message)); }
    const std::string& message() const { return m_message->text(); }

    brastel::ui::TextView* m_title = nullptr;
    brastel::ui::TextView* m_message = nullptr;
    brastel::ui::ButtonView* m_acceptBtn = nullptr;
    brastel::ui::ButtonView* m_cancelBtn = nullptr;
};
