#include "net/share_panel.h"

#include "core/busy_indicator.h"
#include "core/msg_panel.h"
#include "core/scene.h"
#include "core/settings.h"
#include "net/net_answer.h"
#include "net/util_net.h"
#include "platform/pref_store.h"
#include "platform/util.h"
#include "shared/design_links.h"
#include "storage/design_record.h"
#include "wire/design_form.h"
#include "wire/protocol.h"

obj_sharePanel::obj_sharePanel(brastel::SceneContext& context)
    : DesignConfirmPanel("obj_sharePanel",
                   ConfirmPanelLook{N_("Share this design?"),
                                    N_("Everyone can find it among the\nshared designs. You can share\none design an hour."),
                                    N_("Share"), "onShare", "hidePanl", AcceptStyle::Normal, true}),
      m_context(context) {
    onAccept = [this] { onShare(); };
    onCancel = [this] { hidePanl(); };
}

void obj_sharePanel::openPanl() {
    // This record is only for the picture; the one sent is read again in `startUpdateData`.
    showDesign(brastel::recordFromLiveDesign());
    show();
    bringToFront();
}

void obj_sharePanel::hidePanl() {
    // Holds for callers outside the panel too, where the disabled cancel control would not help.
    if (m_uploading) return;
    hide();
}

void obj_sharePanel::onShare() {
    if (m_uploading) return;
    m_uploading = true;
    m_acceptBtn->setInteractable(false);
    m_cancelBtn->setInteractable(false);
    // Above the upload panel, which came to the front when it opened.
    if (m_Indicator) {
        m_Indicator->show();
        m_Indicator->bringToFront();
    }
    m_context.scheduler->after(kShareDelay, owner(), [this] { shareSub(); });
}

void obj_sharePanel::shareSub() { m_context.scheduler->start(owner(), startUpdateData()); }

brastel::ui::Task obj_sharePanel::startUpdateData() {
    // The design as it is now, read in one step: edits made during the delay
    // are sent.
    const saveItemInfo design = brastel::recordFromLiveDesign();
    brastel::Form fields;
    brastel::appendUploadFields(fields, design);
    brastel::HttpRequest request = util_Net::dataRequest(brastel::protocol::kUploadScript, fields);
    ++m_waiting;
    brastel::HttpResponse response = co_await m_context.http->post(std::move(request));
    --m_waiting;
    const brastel::net::DataAnswer answer = brastel::net::readDataAnswer(
        response, util_Net::g_uuid, appSettings().DATA_CHKKEY, brastel::net::DataRequest::Upload);
    const brastel::net::NetResult& r = answer.result;
    // A server that names the stored design gives it a page to link to; an
    // older one says nothing, and the upload counts all the same.
    int64_t infoNo = 0;
    if (r.retStatus == util_Net::DATA_SVSTATUS_SUCCESS && r.retCode == 0 && answer.object &&
        answer.object->int64(brastel::protocol::kInfoNo, &infoNo) == brastel::net::AnswerObject::Read::Ok && infoNo > 0)
        brastel::noteUploaded(design, infoNo);
    endUpdateData(r.retStatus, r.retCode);
}

void obj_sharePanel::endUpdateData(int64_t retStatus, int32_t retCode) {
    util::showAppXLog("endUpdateData " + std::to_string(retStatus) + " " + std::to_string(retCode));
    const bool ok = retStatus == util_Net::DATA_SVSTATUS_SUCCESS && retCode == 0;
    if (m_obj_msgPanel) m_obj_msgPanel->openPanl(ok ? kShareSuccess : kShareFailed);
    m_uploading = false;
    m_acceptBtn->setInteractable(true);
    m_cancelBtn->setInteractable(true);
    hidePanl();
    // Every completed attempt starts a new interval, a failed one too.
    brastel::PrefStore& prefs = m_context.prefs();
    prefs.setInt(util_Net::KEY_UploadTime, int32_t(m_context.now()));
    prefs.saveOrWarn("the time of the last upload");
    if (m_Indicator) m_Indicator->hide();
}
