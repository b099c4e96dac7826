// Sharing a picture of the figure from the main scene: the screenshot tasks
// (_Share from the preview controls, _Share2 from the menu), the read-back
// for the transparent background (capcamera, ending in EndCapture), and the
// test capture onTest. The picture is always the data directory's
// "image.png"; the share sheet gets "#Brastel", the app's link and its path.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/capcamera.h"
#include "core/screenshot_file.h"
#include "platform/i18n.h"
#include "platform/png_file.h"
#include "platform/ui/scheduler.h"
#include "shared/main_scene_host.h"

namespace brastel::capture {

using brastel::kPictureFile;
using brastel::kScreenshotWaitSeconds;
inline constexpr std::string_view kShareText = "#Brastel";
inline constexpr std::string_view kCaptureFailed = N_("Capture failed");

class ShareFlow {
public:
    // `transparent` tells whether the background panel's transparent choice
    // is in force; `owner` (the share sheet panel's) owns the tasks.
    ShareFlow(MainSceneHost& host, capcamera& camera, std::function<bool()> transparent,
              std::function<std::vector<PngText>()> chunks, ui::Owner owner);

    void onShare();
    void onShare2();
    void EndCapture();
    void onTest();

    std::filesystem::path picturePath() const;
    bool running() const { return m_running; }

private:
    enum class Variant { FromPreview, FromMenu, Test };
    void begin(Variant v);
    // The screenshot tasks _Share and _Share2 (and the test capture): the
    // picture file written at the end of the next frame, then waited for.
    void screenshotTask(Variant v);
    // Puts back what the share hid; opens the sheet when `share`.
    void finish(bool share);
    void failed();
    // The link a share hands on: the live design's page on the server when
    // it is a shared design (uploaded from here or loaded from the
    // shared-design browser), else the app's store page (`appUrl`).
    std::string shareLink() const;

    MainSceneHost::Views views() const { return m_host.views(); }

    MainSceneHost& m_host;
    capcamera& m_camera;
    std::function<bool()> m_transparent;
    std::function<std::vector<PngText>()> m_chunks;
    ui::Owner m_owner;
    Variant m_variant = Variant::FromMenu;
    bool m_running = false;
    bool m_hidControls = false;
    bool m_toumeiWasShown = false;
    std::shared_ptr<ShareFlow*> m_self = std::make_shared<ShareFlow*>(this);
};

} // namespace brastel::capture
