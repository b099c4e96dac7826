// Pictures of shared designs, drawn headless by the server with the app's
// own figure code and artwork: SDL's software renderer into memory, one
// drawing thread (the figure is drawn from the process-wide live design, as
// in the app, so two drawings never run at once). A picture is the figure
// drawn over a transparent target, as the app's transparent share draws it,
// then laid over the background drawn once per size; so it is the same for
// the same design and artwork, and a server keeps no state between designs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/screen_capture.h"
#include "wire/save_item_info.h"

namespace brastel::server {

enum class PictureSize { Card, Page, Preview };

struct PictureSizeInfo {
    PictureSize size;
    std::string_view name; // the "size" value of the picture's address
    int width, height;
};
// A card of the gallery, the picture of a design's page, and the link
// preview chat apps show (the shape Open Graph readers expect).
inline constexpr PictureSizeInfo kPictureSizes[] = {
    {PictureSize::Card, "card", 360, 640},
    {PictureSize::Page, "page", 720, 1280},
    {PictureSize::Preview, "preview", 1200, 630},
};
const PictureSizeInfo& pictureSizeInfo(PictureSize size);
std::optional<PictureSize> pictureSizeNamed(std::string_view name);

class DesignPainter {
public:
    // Starts the drawing thread over the artwork in `assets`; at most
    // `queueLimit` drawings wait, later ones are refused as busy.
    DesignPainter(std::filesystem::path assets, size_t queueLimit = 256);
    ~DesignPainter();
    DesignPainter(const DesignPainter&) = delete;
    DesignPainter& operator=(const DesignPainter&) = delete;

    // Why drawing cannot work at all (no renderer, no artwork), empty when it can.
    const std::string& startError() const { return m_startError; }

    struct Drawn {
        enum class Outcome { Drawn, Busy, Failed } outcome = Outcome::Failed;
        std::string png; // the picture's bytes, opaque RGB
        std::string error;
    };
    // Draws `design` (checked as every loaded record is) at `size`, waiting
    // at most `wait` for its turn and the drawing; Busy when the queue is
    // full or the wait ran out.
    Drawn draw(const saveItemInfo& design, PictureSize size, std::chrono::milliseconds wait);

    // What a picture is laid together from, as RGBA: the figure alone over
    // a transparent target, or the background alone (`design` unused).
    enum class Layer { Figure, Background };
    std::optional<CapturedImage> drawLayer(const saveItemInfo& design, PictureSize size, Layer layer,
                                           std::chrono::milliseconds wait);

    // Drawings done since the start (for the log and the metrics).
    uint64_t drawings() const;

private:
    struct Engine;
    struct Job;
    void run(std::promise<std::string> started);
    bool submit(const std::shared_ptr<Job>& job);

    const std::filesystem::path m_assets;
    const size_t m_queueLimit;
    std::string m_startError;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_queue;
    bool m_stopping = false;
    uint64_t m_drawings = 0;
    std::thread m_thread;
};

} // namespace brastel::server
