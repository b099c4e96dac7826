/*
 * Asks for a review through the shared confirm panel, whose two answers are routed to this class's
 * own handlers; accepting also runs the callback given at construction.
 */
#include "engage/review_panel.h"

#include "platform/i18n.h"
#include "platform/util.h"

obj_reviewPanel::obj_reviewPanel(std::function<void()> openStorePage)
    : ConfirmPanel("obj_reviewPanel",
                   ConfirmPanelLook{N_("Enjoying Brastel?"),
                                    N_("A review in the store helps other\nknights find the app.\nIt takes a minute."),
                                    N_("Review"), "onOK", "onCancel", AcceptStyle::Normal, false}),
      m_openStorePage(std::move(openStorePage)) {
    if (auto* label = m_cancelBtn->label()) label->setText("Not now");
    // The base-class qualifier is needed for onCancel, since this class has a method of that name
    // which hides the base's callback.
    ConfirmPanel::onAccept = [this] { onOK(); };
    ConfirmPanel::onCancel = [this] { onCancel(); };
}

void obj_reviewPanel::showKetteiPanel() {
    show();
    bringToFront();
}

void obj_reviewPanel::onCancel() {
    util::showAppXLog("onCancel");
    hide();
}

void obj_reviewPanel::onOK() {
    util::showAppXLog("onOK");
    // The panel closes first, so it is already gone when the store page opens.
    hide();
    if (m_openStorePage) m_openStorePage();
}
