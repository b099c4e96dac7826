#include "capture/share_flow.h"

#include "core/msg_panel.h"
#include "core/settings.h"
#include "platform/log.h"
#include "platform/util.h"
#include "shared/design_links.h"
#include "storage/design_record.h"

namespace brastel::capture {

ShareFlow::ShareFlow(MainSceneHost& host, capcamera& camera, std::function<bool()> transparent,
                     std::function<std::vector<PngText>()> chunks, ui::Owner owner)
    : m_host(host), m_camera(camera), m_transparent(std::move(transparent)), m_chunks(std::move(chunks)),
      m_owner(std::move(owner)) {}

std::filesystem::path ShareFlow::picturePath() const {
    return m_host.context().services->dataDir->pathOf(kPictureFile);
}

void ShareFlow::onShare() {
    util::showAppXLog("onShare");
    begin(Variant::FromPreview);
}

void ShareFlow::onShare2() {
    util::showAppXLog("onShare2");
    begin(Variant::FromMenu);
}

void ShareFlow::onTest() {
    util::showAppXLog("onTest");
    if (m_running) return;
    m_running = true;
    m_variant = Variant::Test;
    screenshotTask(Variant::Test);
}

void ShareFlow::begin(Variant v) {
    // One picture at a time: a second press while one is taken would delete
    // the file the first is waiting for.
    if (m_running) return;
    m_running = true;
    m_variant = v;
    m_hidControls = false;
    m_toumeiWasShown = views().transparency && views().transparency->isVisible();
    if (v == Variant::FromPreview) {
        m_hidControls = views().previewControls->isVisible();
        views().previewControls->hide();
        if (views().transparency) views().transparency->hide();
    }
    views().busyMark->show();
    if (m_transparent && m_transparent()) {
        m_camera.setCapture([this] { EndCapture(); });
        return;
    }
    // The screenshot is of the frame as drawn: the indicator turns from the
    // frame after it, so it is not in the picture.
    views().busyMark->setOpacity(0);
    screenshotTask(v);
}

void ShareFlow::screenshotTask(Variant v) {
    ScreenCapture& screen = *m_host.context().capture;
    std::vector<PngText> chunks = m_chunks ? m_chunks() : std::vector<PngText>{};
    screenshotToFile(
        screen, *m_host.context().scheduler, m_owner, picturePath(), std::move(chunks),
        [weak = std::weak_ptr<ShareFlow*>(m_self)] {
            if (auto self = weak.lock()) (*self)->views().busyMark->setOpacity(1);
        },
        [this, v](bool complete) {
            if (!complete) {
                failed();
            } else if (v == Variant::Test) {
                m_running = false;
            } else {
                finish(true);
            }
        });
}

void ShareFlow::EndCapture() {
    util::showAppXLog("EndCapture");
    if (!looksLikeCompletePng(picturePath())) {
        failed();
        return;
    }
    finish(true);
}

void ShareFlow::finish(bool share) {
    // Only what this share hid comes back: a share from the menu leaves the
    // preview controls as they were, and the transparency backdrop returns
    // only if it was shown.
    if (m_hidControls) views().previewControls->show();
    if (views().transparency && m_toumeiWasShown) views().transparency->show();
    m_hidControls = false;
    m_running = false;
    if (share && m_host.context().shareSheet &&
        !m_host.context().shareSheet->share({std::string(kShareText), shareLink(), picturePath()}))
        logWarning("the share sheet did not open; the picture stays at " + picturePath().string());
    views().busyMark->setOpacity(1);
    views().busyMark->hide();
}

std::string ShareFlow::shareLink() const {
    // A design shared on the server has a page of its own, which shows the
    // knight to whoever gets the link; any other design gets the app's.
    const std::string& host = appSettings().DATA_HOSTURL;
    if (!host.empty())
        if (auto infoNo = sharedNumberOf(recordFromLiveDesign())) return designPageUrl(host, *infoNo);
    return m_host.appUrl;
}

void ShareFlow::failed() {
    util::showAppXLog("capture failed");
    if (m_variant == Variant::Test) {
        m_running = false;
        views().busyMark->setOpacity(1);
        return;
    }
    finish(false);
    if (views().messages) views().messages->openPanl(std::string(kCaptureFailed));
}

} // namespace brastel::capture
