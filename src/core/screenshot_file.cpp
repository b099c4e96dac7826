#include "core/screenshot_file.h"

#include <optional>
#include <string>
#include <system_error>

#include "platform/util.h"

namespace brastel {

namespace {

// Checks once now and then once a frame until the file is whole or the
// wait has run out.
void awaitPicture(ui::Scheduler& scheduler, ui::Owner owner, std::filesystem::path path, double started,
                  std::function<void(bool complete)> done) {
    // A file under the final name is complete (it is written aside and
    // renamed); the signature and end are checked all the same before
    // anything is handed on.
    if (looksLikeCompletePng(path)) {
        done(true);
        return;
    }
    if (scheduler.now() - started >= kScreenshotWaitSeconds) {
        done(false);
        return;
    }
    scheduler.nextFrame(owner, [&scheduler, owner, path = std::move(path), started, done = std::move(done)]() mutable {
        awaitPicture(scheduler, owner, std::move(path), started, std::move(done));
    });
}

} // namespace

void screenshotToFile(ScreenCapture& screen, ui::Scheduler& scheduler, ui::Owner owner, std::filesystem::path path,
                      std::vector<PngText> chunks, std::function<void()> afterWrite,
                      std::function<void(bool complete)> done) {
    util::showAppXLog("_Share image.png");
    std::error_code ec;
    std::filesystem::remove(path, ec);
    screen.atFrameEnd([&screen, path, chunks = std::move(chunks), afterWrite = std::move(afterWrite)] {
        std::string error;
        if (std::optional<CapturedImage> frame = screen.capture(&error)) {
            PngOptions options;
            options.channels = PngChannels::Rgb; // an ordinary background is opaque
            options.texts = chunks;
            if (!writePng(path, frame->width, frame->height, frame->rgba.data(), options, &error) && error.empty())
                error = "the picture could not be written";
        }
        if (!error.empty()) util::showAppXLog("screenshot: " + error);
        if (afterWrite) afterWrite();
    });
    awaitPicture(scheduler, std::move(owner), std::move(path), scheduler.now(), std::move(done));
}

} // namespace brastel
