// The upload panel: asks whether to share the design being edited, shows it
// small, and sends it to the server; the outcome comes in the message panel.
#pragma once

#include <cstdint>

#include "browser/design_confirm_panel.h"
#include "platform/i18n.h"
#include "platform/ui/scheduler.h"

class obj_msgPanel;
namespace brastel {
class BusyIndicator;
struct SceneContext;
} // namespace brastel

class obj_sharePanel : public DesignConfirmPanel {
public:
    // Seconds between the press of the upload control and the request.
    static constexpr double kShareDelay = 2.0;
    static constexpr const char* kShareSuccess = N_("share success");
    static constexpr const char* kShareFailed = N_("Connection Failed");

    explicit obj_sharePanel(brastel::SceneContext& context);
    const char* typeName() const override { return "SharePanel"; }

    brastel::BusyIndicator* m_Indicator = nullptr;
    obj_msgPanel* m_obj_msgPanel = nullptr;

    void openPanl();
    void hidePanl();
    void onShare();
    void shareSub();
    void endUpdateData(int64_t retStatus, int32_t retCode);

    // From the press of the upload control until its outcome is shown. The
    // panel takes no input meanwhile: a second press would upload twice.
    bool uploading() const { return m_uploading; }
    int waitingRequests() const { return m_waiting; }

private:
    brastel::ui::Task startUpdateData();

    brastel::SceneContext& m_context;
    bool m_uploading = false;
    int m_waiting = 0;
};
