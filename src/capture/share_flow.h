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
#include "platform/png_file.h"
#include "platform/ui/scheduler.h"

class go_Main;

namespace brastel::capture {

inline constexpr std::string_view kPictureFile = "image.png";
inline constexpr std::string_view kShareText = "#Brastel";
inline constexpr std::string_view kCaptureFailed = "Capture failed";
// The screenshot arrives at the end of the next drawn frame; a file that is
// not there after this many seconds will not come (no frame is drawn, the
// disk is full), and the user is told instead of waiting with the controls
// hidden.
inline constexpr double kScreenshotWaitSeconds = 3.0;

class ShareFlow {
public:
    // `transparent` tells whether the background panel's transparent choice
    // is in force; `owner` (the share sheet panel's) owns the tasks.
    ShareFlow(go_Main& main, capcamera& camera, std::function<bool()> transparent,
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
    ui::Task screenshotTask(Variant v);
    // Asks for the drawn frame to be written to the picture file at the end
    // of the next frame.
    void requestScreenshot();
    // Puts back what the share hid; opens the sheet when `share`.
    void finish(bool share);
    void failed();

    go_Main& m_main;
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
