#include "capture/share_flow.h"

#include "core/msg_panel.h"
#include "core/settings.h"
#include "editor/go_main.h"
#include "platform/util.h"

namespace brastel::capture {

ShareFlow::ShareFlow(go_Main& main, capcamera& camera, std::function<bool()> transparent,
                     std::function<std::vector<PngText>()> chunks, ui::Owner owner)
    : m_main(main), m_camera(camera), m_transparent(std::move(transparent)), m_chunks(std::move(chunks)),
      m_owner(std::move(owner)) {}

std::filesystem::path ShareFlow::picturePath() const {
    return m_main.context().services->dataDir->pathOf(kPictureFile);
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
    m_main.context().scheduler->start(m_owner, screenshotTask(Variant::Test));
}

void ShareFlow::begin(Variant v) {
    // One picture at a time: a second press while one is taken would delete
    // the file the first is waiting for.
    if (m_running) return;
    m_running = true;
    m_variant = v;
    m_hidControls = false;
    m_toumeiWasShown = m_main.m_toumeiImg && m_main.m_toumeiImg->isVisible();
    if (v == Variant::FromPreview) {
        m_hidControls = m_main.m_prevBtnPanel->isVisible();
        m_main.m_prevBtnPanel->hide();
        if (m_main.m_toumeiImg) m_main.m_toumeiImg->hide();
    }
    m_main.m_indecator->show();
    if (m_transparent && m_transparent()) {
        m_camera.setCapture([this] { EndCapture(); });
        return;
    }
    // The screenshot is of the frame as drawn: the indicator turns from the
    // frame after it, so it is not in the picture.
    m_main.m_indecator->setOpacity(0);
    m_main.context().scheduler->start(m_owner, screenshotTask(v));
}

void ShareFlow::requestScreenshot() {
    ScreenCapture* screen = m_main.context().capture;
    std::vector<PngText> chunks = m_chunks ? m_chunks() : std::vector<PngText>{};
    screen->atFrameEnd([screen, path = picturePath(), chunks = std::move(chunks),
                        weak = std::weak_ptr<ShareFlow*>(m_self)] {
        std::string error;
        if (std::optional<CapturedImage> frame = screen->capture(&error)) {
            PngOptions options;
            options.channels = PngChannels::Rgb; // an ordinary background is opaque
            options.texts = chunks;
            writePng(path, frame->width, frame->height, frame->rgba.data(), options, &error);
        }
        if (!error.empty()) util::showAppXLog("screenshot: " + error);
        if (auto self = weak.lock()) (*self)->m_main.m_indecator->setOpacity(1);
    });
}

ui::Task ShareFlow::screenshotTask(Variant v) {
    const std::filesystem::path path = picturePath();
    util::showAppXLog("_Share image.png");
    std::error_code ec;
    std::filesystem::remove(path, ec);
    requestScreenshot();
    ui::Scheduler& scheduler = *m_main.context().scheduler;
    const double started = scheduler.now();
    // A file under the final name is complete (it is written aside and
    // renamed); the signature and end are checked all the same before
    // anything is handed on.
    while (!looksLikeCompletePng(path)) {
        if (scheduler.now() - started >= kScreenshotWaitSeconds) {
            failed();
            co_return;
        }
        co_await ui::nextFrame();
    }
    if (v == Variant::Test) {
        m_running = false;
        co_return;
    }
    finish(true);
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
    if (m_hidControls) m_main.m_prevBtnPanel->show();
    if (m_main.m_toumeiImg && m_toumeiWasShown) m_main.m_toumeiImg->show();
    m_hidControls = false;
    m_running = false;
    if (share && m_main.context().shareSheet)
        m_main.context().shareSheet->share({std::string(kShareText), m_main.appUrl, picturePath()});
    m_main.m_indecator->setOpacity(1);
    m_main.m_indecator->hide();
}

void ShareFlow::failed() {
    util::showAppXLog("capture failed");
    if (m_variant == Variant::Test) {
        m_running = false;
        m_main.m_indecator->setOpacity(1);
        return;
    }
    finish(false);
    if (m_main.m_obj_msgPanel) m_main.m_obj_msgPanel->openPanl(std::string(kCaptureFailed));
}

} // namespace brastel::capture
