/*
 * Lays out a card of buttons whose order, colours and height depend on whether there is anything
 * to recover. m_rows keeps the rows in the order they were added; placeRows derives the shown
 * order from it and sizes the card to fit. It runs after each added row and at each opening, once
 * openPanl has refreshed m_setAside. The rows made here hide the card before calling their hook,
 * so it does not cover what the owner opens next.
 */
#include "browser/store_menu_panel.h"

#include "core/ui_sprites.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_view.h"
#include "widgets/modal_backdrop.h"
#include "widgets/widget_look.h"

using brastel::ui::ButtonView;
using brastel::ui::ImageView;
using brastel::ui::TextView;
using UiVec2 = brastel::ui::Vec2;
namespace look = brastel::widget_look;

namespace {
constexpr float kCardW = 860, kRowH = 124, kRowGap = 26, kHeadH = 200, kFootH = 60;
} // namespace

obj_storeMenuPanel::obj_storeMenuPanel(std::string name) : View(std::move(name)) {
    auto* dim = brastel::widgets::addDimBackdrop(*this);
    // A tap beside the card closes it, as the close button does.
    dim->tapHandler = [this](View&, const brastel::ui::PointerEvent&) { hidePanl(); };
    // The card, title and close button must exist before the first addRow, because placeRows moves
    // them without a null check.
    m_card = emplace<ImageView>("m_back", brastel::ui_sprites::kPanelBack, look::kCard);
    auto* title = emplace<TextView>("m_titleText", "Designs and files", 54, look::kInk);
    title->setBold(true);
    m_title = title;
    auto* close = emplace<ButtonView>("hidePanl", UiVec2{100, 100});
    close->setBackground(brastel::ui_sprites::kRoundButton, look::kAccent);
    close->setIcon("ui/close", look::kWhiteInk, {58, 58});
    close->onPress = [this] { hidePanl(); };
    m_close = close;

    // m_recoverRow is still null while this call lays out the card; the rows added next put it in
    // its proper place.
    m_recoverRow = addRow("onRecover", "Recover set-aside designs", [this] {
        hidePanl();
        if (m_onRecover) m_onRecover();
    });
    using brastel::DesignFileAction;
    for (DesignFileAction a : {DesignFileAction::ExportDesign, DesignFileAction::ImportDesign,
                               DesignFileAction::Backup, DesignFileAction::Restore}) {
        addRow(std::string(brastel::actionHandlerName(a)), std::string(brastel::actionLabel(a)), [this, a] {
            hidePanl();
            if (m_onFileAction) m_onFileAction(a);
        });
    }
    setVisible(false);
}

// The press handler runs as given, so a caller that wants the card closed must call hidePanl in
// it.
ButtonView* obj_storeMenuPanel::addRow(const std::string& handlerName, const std::string& label,
                                       std::function<void()> press) {
    auto* row = emplace<ButtonView>(handlerName, UiVec2{kCardW - 100, kRowH});
    row->setBackground(brastel::ui_sprites::kButtonBack, look::kQuiet);
    row->setLabel(label, 44, look::kInk);
    row->onPress = std::move(press);
    m_rows.push_back(row);
    placeRows();
    return row;
}

// Sets both looks in full, because a row that led at one opening may be a plain one at the next.
void obj_storeMenuPanel::styleRow(ButtonView& row, bool first) {
    row.background()->setTint(first ? look::kAccent : look::kQuiet);
    row.label()->setColor(first ? look::kWhiteInk : look::kInk);
    row.label()->setBold(first);
}

void obj_storeMenuPanel::placeRows() {
    // Recovering leads only while there is something to recover.
    std::vector<ButtonView*> order;
    if (m_setAside && m_recoverRow) order.push_back(m_recoverRow);
    for (ButtonView* row : m_rows)
        if (row != m_recoverRow) order.push_back(row);
    if (!m_setAside && m_recoverRow) order.push_back(m_recoverRow);
    for (ButtonView* row : order) styleRow(*row, m_setAside && row == m_recoverRow);

    // There is at least one row here, so size() - 1 cannot wrap round. Five rows take 5 * 124 + 4
    // * 26 = 724, making the card 984 high; the first row is then centred at 492 - 200 - 62 = 230
    // and the next at 80.
    const float rowsH = float(m_rows.size()) * kRowH + float(m_rows.size() - 1) * kRowGap;
    const float h = kHeadH + rowsH + kFootH;
    m_card->setSize(kCardW, h);
    const float top = h / 2;
    m_title->setPosition(-40, top - 100);
    m_close->setPosition(kCardW / 2 - 80, top - 100);
    float y = top - kHeadH - kRowH / 2;
    for (ButtonView* row : order) {
        row->setPosition(0, y);
        y -= kRowH + kRowGap;
    }
}

void obj_storeMenuPanel::openPanl() {
    m_setAside = m_hasSetAside && m_hasSetAside();
    placeRows();
    show();
    bringToFront();
}

void obj_storeMenuPanel::hidePanl() { hide(); }
