// The version prompt: shown by the network entries when the server wants a
// newer app than this one. It says so and closes; its store and news links
// sit in the free row under the text.
#pragma once

#include "platform/i18n.h"
#include "platform/ui/button_view.h"
#include "platform/ui/text_view.h"

class newVarAppPael : public brastel::ui::View {
public:
    static constexpr const char* kTitle = N_("A newer version is needed");
    static constexpr const char* kMessage =
        N_("Sharing needs the latest version\nof the app. Please update it\nto browse and share designs again.");

    // Hidden until opened.
    newVarAppPael();
    const char* typeName() const override { return "VersionPrompt"; }

    void openPanl();
    void hidePanl();

    // The row the two link buttons (store and news) take, centred on x = 0.
    brastel::ui::View* m_linkRow = nullptr;
    brastel::ui::TextView* m_message = nullptr;
};
