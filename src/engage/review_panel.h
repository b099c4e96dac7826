// The one-time question whether the user would review the app in its store:
// OK opens the app's store page, Cancel just closes it. Shown by the main
// scene on the fifth return from preview.
#pragma once

#include <functional>

#include "widgets/confirm_panel.h"

class obj_reviewPanel : public ConfirmPanel {
public:
    // `openStorePage` opens the app's store page.
    explicit obj_reviewPanel(std::function<void()> openStorePage);
    const char* typeName() const override { return "ReviewPanel"; }

    void showKetteiPanel();
    void onCancel();
    void onOK();

private:
    std::function<void()> m_openStorePage;
};
