#include "net/version_prompt.h"

#include "core/ui_sprites.h"
#include "platform/ui/image_view.h"
#include "widgets/modal_backdrop.h"
#include "widgets/widget_look.h"

using brastel::ui::ButtonView;
using brastel::ui::ImageView;
using brastel::ui::TextView;
namespace look = brastel::widget_look;

newVarAppPael::newVarAppPael() : View("newVarAppPael") {
    brastel::widgets::addDimBackdrop(*this);
    emplace<ImageView>("m_back", brastel::ui_sprites::kPanelBack, look::kCard)->setSize(900, 820);
    auto* mark = emplace<ImageView>("m_mark", "ui/caution", brastel::ui::Rgba{0.95f, 0.62f, 0.2f, 1});
    mark->setSize(110, 110);
    mark->setPosition(0, 300);
    auto* title = emplace<TextView>("m_title", kTitle, 54, look::kInk);
    title->setBold(true);
    title->setPosition(0, 190);
    // The texts' boxes keep inside the card's margins: a longer translation
    // is drawn smaller or on more lines instead of past the card's edges.
    title->setSize(840, 90);
    m_message = emplace<TextView>("m_message", kMessage, 40, look::kSoftInk);
    m_message->setPosition(0, 50);
    m_message->setSize(840, 170);
    // Two buttons of 330 × 120 fit here side by side.
    m_linkRow = emplace<View>("m_linkRow");
    m_linkRow->setSize(700, 120);
    m_linkRow->setPosition(0, -125);
    auto* close = emplace<ButtonView>("hidePanl", brastel::ui::Vec2{330, 120});
    close->setPosition(0, -300);
    close->setBackground(brastel::ui_sprites::kButtonBack, look::kQuiet);
    close->setLabel("Close", 46, look::kInk);
    close->onPress = [this] { hidePanl(); };
    setVisible(false);
}

void newVarAppPael::openPanl() {
    show();
    // Repeated on every opening, because views may have been put in front since the last one.
    bringToFront();
}

void newVarAppPael::hidePanl() { hide(); }
