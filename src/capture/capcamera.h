// The read-back hook of the camera that renders the figure: when a capture
// is asked for, the next drawn frame's figure (and whatever background is
// not transparent) is drawn again with alpha, encoded as PNG into the
// picture file, and the callback runs once.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/picture_export.h"
#include "platform/png_file.h"
#include "platform/screen_capture.h"

class capcamera {
public:
    // `scene` tells what the camera renders and `chunks` what the picture
    // carries, both asked at the moment of the read-back.
    capcamera(brastel::ScreenCapture& screen, std::filesystem::path file,
              std::function<brastel::capture::PictureScene()> scene,
              std::function<std::vector<brastel::PngText>()> chunks);

    bool capture = false;
    std::function<void()> m_callback;
    // The read-back image while it exists (between reading and encoding).
    std::optional<brastel::CapturedImage> texture;

    // Releases an earlier image, asks for a read-back of the next frame and
    // remembers `callback` (a second request while one waits replaces it).
    void setCapture(std::function<void()> callback);
    // The after-render hook: the read-back itself, when asked for.
    void onPostRender();

    // Why the last read-back wrote no file (empty when it did).
    const std::string& lastError() const { return m_lastError; }

private:
    brastel::ScreenCapture& m_screen;
    std::filesystem::path m_file;
    std::function<brastel::capture::PictureScene()> m_scene;
    std::function<std::vector<brastel::PngText>()> m_chunks;
    std::string m_lastError;
    bool m_hookWaiting = false;
    // The hook handed to the screen holds this weakly: a read-back asked for
    // by a scene that is gone finds nothing to call.
    std::shared_ptr<capcamera*> m_self = std::make_shared<capcamera*>(this);
};
