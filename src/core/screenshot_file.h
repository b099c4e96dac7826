// The screenshot a share or a scene's test capture starts from: the frame as
// drawn, written at the end of the next frame as an opaque PNG under one
// fixed name in the data directory, and the wait until that file is whole.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/png_file.h"
#include "platform/screen_capture.h"
#include "platform/ui/scheduler.h"

namespace brastel {

inline constexpr std::string_view kPictureFile = "image.png";
// The screenshot arrives at the end of the next drawn frame; a file that is
// not there after this many seconds will not come (no frame is drawn, the
// disk is full), and the user is told instead of waiting with the controls
// hidden.
inline constexpr double kScreenshotWaitSeconds = 3.0;

// Deletes `path`, asks for the drawn frame to be written there (with
// `chunks`) at the end of the next frame, calls `afterWrite` right after
// the write, and waits a frame at a time until the file is complete:
// `done(true)`, or `done(false)` after kScreenshotWaitSeconds. The wait is
// `owner`'s: when it dies, `done` never runs.
void screenshotToFile(ScreenCapture& screen, ui::Scheduler& scheduler, ui::Owner owner, std::filesystem::path path,
                      std::vector<PngText> chunks, std::function<void()> afterWrite,
                      std::function<void(bool complete)> done);

} // namespace brastel
