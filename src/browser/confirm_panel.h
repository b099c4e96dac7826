// A modal question with two answers: a dim backdrop that keeps presses from
// reaching the views behind it, a card with a title and an explanation of
// what the answer will do, and an accept and a cancel button named after the
// handlers they call. The save, load and delete confirmations are all one.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/button_view.h"
#include "platform/ui/text_view.h"
#include "wire/save_item_info.h"

class obj_armorPanel;

// How the accept button looks: a plain action or one that removes something.
enum class AcceptStyle { Normal, Destructive };

struct ConfirmPanelLook {
    std::string title;       // the question, e.g. "Delete this design?"
    std::string message;     // what happens, line breaks with "\n"
    std::string acceptLabel; // e.g. "Delete"
    std::string acceptName;  // view name of the accept button, e.g. "delItem2"
    std::string cancelName;  // view name of the cancel button, e.g. "hideKakuninn"
    AcceptStyle style = AcceptStyle::Normal;
    // Whether the question shows the design it is about as a small figure.
    bool showsDesign = false;
};

class ConfirmPanel : public brastel::ui::View {
public:
    // Hidden until shown.
    ConfirmPanel(std::string name, const ConfirmPanelLook& look);
    const char* typeName() const override { return "ConfirmPanel"; }

    std::function<void()> onAccept;
    std::function<void()> onCancel;

    void setMessage(std::string message) { m_message->setText(std::move(message)); }
    const std::string& message() const { return m_message->text(); }
    // Draws the design the question is about (panels made with showsDesign).
    void showDesign(const saveItemInfo& record);

    brastel::ui::TextView* m_title = nullptr;
    brastel::ui::TextView* m_message = nullptr;
    brastel::ui::ButtonView* m_acceptBtn = nullptr;
    brastel::ui::ButtonView* m_cancelBtn = nullptr;
    obj_armorPanel* m_figure = nullptr; // only with showsDesign

protected:
    // Hiding empties the figure, so its artwork can be released.
    void onVisibilityChanged(bool visible) override;
};
