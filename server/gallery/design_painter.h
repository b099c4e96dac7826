// Pictures of shared designs, drawn headless by the server with the app's
// own figure code and artwork: SDL's software renderer into memory. The
// figure is drawn from the process-wide live design, as in the app, so one
// process never draws two pictures at once: the painter either draws on one
// thread of its own, or hands each drawing to one of a few drawing
// processes (the server's own program started again in its hidden
// "--draw-worker" mode), each drawing one design at a time. A picture is the
// figure drawn over a transparent target, as the app's transparent share
// draws it, then laid over the background drawn once per size; so it is the
// same for the same design and artwork wherever it is drawn, and a drawer
// keeps no state between designs.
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
#include <vector>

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

// How the painter encodes its pictures. A picture's key names it beside the
// design and the artwork, so bytes encoded otherwise (by an older server,
// kept in an image folder) never answer under the same ETag.
inline constexpr std::string_view kPictureEncoding = "png rgb, up filter, zlib 3";
std::optional<PictureSize> pictureSizeNamed(std::string_view name);

// Where drawings are made: `count` 0 on a thread of the painter's own;
// otherwise in `count` processes, each `program --draw-worker ASSETS` with
// the painter's end of a socket as descriptor 3.
struct DrawProcesses {
    int count = 0;
    std::filesystem::path program;
    std::string name; // what they are called in a process list; empty: `program`
};

// Where the painter keeps decoded artwork for a server whose pictures go to
// `imageCache`: its "artwork" folder (none when pictures stay in memory).
// It holds at most the artwork's pixels around what shows, some 220 MB for
// every figure part, outside the pictures' disk bound (docs/measurements.md,
// "Gallery").
std::filesystem::path decodedArtworkFolder(const std::filesystem::path& imageCache);

// The drawing process's whole life: starts drawing over `assets` (keeping
// decoded artwork in `decoded` unless empty), says whether it can on `fd`,
// then answers one drawing request after another until the painter closes
// its end. The exit status of the program.
int runDrawWorker(const std::filesystem::path& assets, const std::filesystem::path& decoded, int fd);

class DesignPainter {
public:
    // Starts the drawing thread, or the drawing processes and a thread for
    // each, over the artwork in `assets`; at most `queueLimit` drawings
    // wait, later ones are refused as busy. With `decoded`, every drawer
    // keeps the artwork it decodes there (SdlSpriteLoader::setDecodedCache),
    // so a piece is decoded once for all of them.
    DesignPainter(std::filesystem::path assets, size_t queueLimit = 256, DrawProcesses processes = {},
                  std::filesystem::path decoded = {});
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
    // The drawing processes running now (none when drawing on a thread).
    std::vector<int> workerPids() const;

private:
    friend int runDrawWorker(const std::filesystem::path& assets, const std::filesystem::path& decoded, int fd);
    struct Engine;
    struct Job;
    struct Worker;
    void run(std::promise<std::string> started);
    void serve(size_t slot, std::promise<std::string> started);
    std::shared_ptr<Job> next();
    struct Result;
    void finish(const std::shared_ptr<Job>& job, Result result);
    bool submit(const std::shared_ptr<Job>& job);

    const std::filesystem::path m_assets;
    const std::filesystem::path m_decoded;
    const size_t m_queueLimit;
    const DrawProcesses m_processes;
    std::string m_startError;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_queue;
    bool m_stopping = false;
    uint64_t m_drawings = 0;
    std::vector<int> m_pids; // by slot, 0 while a slot has no process
    std::vector<std::thread> m_threads;
};


} // namespace brastel::server
