#include "widgets/confirm_panel.h"

#include "core/ui_sprites.h"
#include "widgets/modal_backdrop.h"
#include "widgets/widget_look.h"

using brastel::ui::ButtonView;
using brastel::ui::ImageView;
using brastel::ui::TextView;
namespace look = brastel::widget_look;

ConfirmPanel::ConfirmPanel(std::string name, const ConfirmPanelLook& l) : View(std::move(name)) {
    // A tap on the dim backdrop, outside the card, answers as Cancel does.
    brastel::widgets::addDimCancel(*this, [this] {
        if (onCancel) onCancel();
    });
    // With a figure the card grows upwards around a stage for it; the
    // message and the buttons keep their places.
    const float figureH = l.showsDesign ? kDesignRoom : 0;
    auto* card = emplace<ImageView>("m_back", brastel::ui_sprites::kPanelBack, look::kCard);
    card->setSize(900, 640 + figureH);
    card->setPosition(0, figureH / 2);
    // Taps on the card itself change nothing.
    card->setBlocksInput(true);

    m_title = emplace<TextView>("m_title", l.title, 60, look::kInk);
    m_title->setBold(true);
    m_title->setPosition(0, 215 + figureH);
    // Inside the card's margins, as the message is: a longer translation of
    // the question is drawn smaller instead of reaching the card's edges.
    m_title->setSize(840, 100);
    m_message = emplace<TextView>("m_message", l.message, 42, look::kSoftInk);
    m_message->setSize(800, 200);
    m_message->setPosition(0, 40);

    m_cancelBtn = emplace<ButtonView>(l.cancelName, brastel::ui::Vec2{330, 120});
    m_cancelBtn->setPosition(-190, -200);
    m_cancelBtn->setBackground(brastel::ui_sprites::kButtonBack, look::kQuiet);
    m_cancelBtn->setLabel("Cancel", 46, look::kInk);
    m_cancelBtn->onPress = [this] {
        if (onCancel) onCancel();
    };

    m_acceptBtn = emplace<ButtonView>(l.acceptName, brastel::ui::Vec2{330, 120});
    m_acceptBtn->setPosition(190, -200);
    m_acceptBtn->setBackground(brastel::ui_sprites::kButtonBack,
                               l.style == AcceptStyle::Destructive ? look::kDanger : look::kAccent);
    m_acceptBtn->setLabel(l.acceptLabel, 46)->setBold(true);
    m_acceptBtn->onPress = [this] {
        if (onAccept) onAccept();
    };
    setVisible(false);
}
