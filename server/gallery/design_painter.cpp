#include "server/gallery/design_painter.h"

#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "core/canvas_control.h"
#include "figure/armor_panel.h"
#include "figure/figure_stage.h"
#include "platform/log.h"
#include "platform/png_file.h"
#include "platform/sdl/sdl_outside.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_sprite_loader.h"
#include "platform/ui/draw_tree.h"
#include "server/design_blob.h"
#include "server/metrics.h"
#include "storage/record_check.h"

namespace brastel::server {

namespace stage = brastel::figure_stage;

namespace {

// Artwork kept loaded between drawings: the parts of the last few designs;
// past this, what the current design does not show is let go, so a crawler
// asking for every design keeps memory bounded (the figures are in
// docs/measurements.md, "Gallery").
constexpr size_t kKeptSprites = 200;

size_t indexOf(PictureSize size) { return size_t(size); }

// A drawing process that has not answered within this long is taken for
// hung: it is ended and another started for the next drawing.
constexpr int kWorkerAnswerMs = 30000;
// How long a new drawing process may take to load its backgrounds.
constexpr int kWorkerStartMs = 30000;
// The largest frame either side accepts: a request is a design of a few
// kilobytes, an answer at most the preview's pixels.
constexpr uint32_t kLargestFrame = 64u << 20;

// The descriptor a drawing process finds its socket on.
constexpr int kWorkerFd = 3;
// A drawing process's first frame starts with this, so that a program
// without the drawing mode is never taken for one.
constexpr std::string_view kWorkerHello = "brastel-draw-worker/1 ";

std::string encodedPng(const CapturedImage& image, std::string* error) {
    PngOptions options;
    options.channels = PngChannels::Rgb;
    // The cache keeps the bytes for a year, yet a cold drawing waits for
    // them, and with the figure drawn in one pass the encoding is a third
    // of it: the Up filter at level 3 makes files some 8 per cent larger
    // than at level 4, a sixth faster (bench_gallery, BM_EncodePage).
    options.zlibLevel = 3; // kPictureEncoding names these choices
    options.filter = PngFilter::Up;
    std::optional<std::string> png = encodePng(image.width, image.height, image.rgba.data(), options, error);
    return png ? std::move(*png) : std::string();
}

// Frames between the painter and a drawing process: a 4-byte length in the
// machine's order (both ends are the same program on the same machine),
// then that many bytes.
void putU32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

bool takeU32(std::string_view& in, uint32_t* v) {
    if (in.size() < 4) return false;
    std::memcpy(v, in.data(), 4);
    in.remove_prefix(4);
    return true;
}

bool takeBytes(std::string_view& in, uint32_t n, std::string_view* bytes) {
    if (in.size() < n) return false;
    *bytes = in.substr(0, n);
    in.remove_prefix(n);
    return true;
}

// Waits for `fd` to be ready for `events` until `deadline`; false when the
// time ran out or the descriptor failed.
bool awaitFd(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0) return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(std::min<int64_t>(left.count(), INT32_MAX)));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

bool writeFrame(int fd, std::string_view payload, std::chrono::steady_clock::time_point deadline) {
    std::string frame;
    frame.reserve(payload.size() + 4);
    putU32(frame, uint32_t(payload.size()));
    frame.append(payload);
    size_t done = 0;
    while (done < frame.size()) {
        if (!awaitFd(fd, POLLOUT, deadline)) return false;
        const ssize_t n = ::send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool readExactly(int fd, char* to, size_t size, std::chrono::steady_clock::time_point deadline) {
    size_t done = 0;
    while (done < size) {
        if (!awaitFd(fd, POLLIN, deadline)) return false;
        const ssize_t n = ::recv(fd, to + done, size - done, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false; // the other end closed or failed
        done += size_t(n);
    }
    return true;
}

bool readFrame(int fd, std::string* payload, std::chrono::steady_clock::time_point deadline) {
    uint32_t size = 0;
    if (!readExactly(fd, reinterpret_cast<char*>(&size), 4, deadline) || size > kLargestFrame) return false;
    payload->resize(size);
    return readExactly(fd, payload->data(), size, deadline);
}

// An answer: status 0 and width, height and the bytes (PNG or RGBA), or
// status 1 and why not.
std::string answerFrame(const CapturedImage* image, std::string_view bytes, std::string_view error) {
    std::string out;
    out.push_back(image ? '\0' : '\1');
    if (image) {
        putU32(out, uint32_t(image->width));
        putU32(out, uint32_t(image->height));
        out.append(bytes);
    } else {
        out.append(error);
    }
    return out;
}

} // namespace

const PictureSizeInfo& pictureSizeInfo(PictureSize size) { return kPictureSizes[indexOf(size)]; }

std::filesystem::path decodedArtworkFolder(const std::filesystem::path& imageCache) {
    return imageCache.empty() ? std::filesystem::path() : imageCache / "artwork";
}

std::optional<PictureSize> pictureSizeNamed(std::string_view name) {
    for (const PictureSizeInfo& s : kPictureSizes)
        if (s.name == name) return s.size;
    return std::nullopt;
}

// What a drawing gives: the picture as pixels, or (a PNG drawn by a drawing
// process) as the file's bytes in `png`; or why neither.
struct DesignPainter::Result {
    std::optional<CapturedImage> image;
    std::string png;
    std::string why;
};

struct DesignPainter::Job {
    enum class Kind : uint8_t { Png, Figure, Background } kind = Kind::Png;
    saveItemInfo design;
    PictureSize size = PictureSize::Page;
    std::promise<Result> done;
    std::atomic<bool> abandoned{false};
};

// Everything the drawing thread draws with; made and ended on that thread.
struct DesignPainter::Engine {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<sdl::SdlRenderBackend> backend;
    std::unique_ptr<sdl::SdlSpriteLoader> sprites;
    std::unique_ptr<sdl::SdlScreenCapture> capture;
    // The views go before the artwork and the renderer they draw with.
    std::unique_ptr<ui::View> backdrop;
    std::unique_ptr<ui::View> figureStage;
    obj_armorPanel* panel = nullptr;
    std::array<std::optional<CapturedImage>, std::size(kPictureSizes)> backgrounds;

    ~Engine() {
        figureStage.reset();
        backdrop.reset();
        if (ui::spriteLoader() == sprites.get()) ui::setSpriteLoader(nullptr);
        capture.reset();
        sprites.reset();
        backend.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }

    std::string start(const std::filesystem::path& assets, const std::filesystem::path& decoded) {
        std::error_code ec;
        if (!std::filesystem::is_directory(assets / "armor", ec))
            return "no artwork in " + assets.string() + " (set --assets or BRASTEL_ASSETS to the folder brastel-artgen drew)";
        // The renderer's own surface is never drawn on: every picture goes
        // to a target texture of its size.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!renderer) return std::string("cannot start the software renderer: ") + SDL_GetError();
        backend = std::make_unique<sdl::SdlRenderBackend>(renderer);
        sprites = std::make_unique<sdl::SdlSpriteLoader>(*backend, assets);
        if (!decoded.empty()) sprites->setDecodedCache(decoded);
        ui::setSpriteLoader(sprites.get());
        capture = std::make_unique<sdl::SdlScreenCapture>(renderer, backend.get());

        backdrop = std::make_unique<ui::View>("m_backdrop");
        stage::addBackdrop(*backdrop);
        // As the main scene holds the figure in preview: the stage, the
        // figure's own place (upright, at scale 1) and the floor under it.
        figureStage = std::make_unique<ui::View>("m_figureStage");
        ui::View* place = figureStage->emplace<ui::View>("m_armorPanelRect");
        stage::addFloor(*place);
        panel = place->add(std::make_unique<obj_armorPanel>(PanelRole::Main, nullptr));
        for (const PictureSizeInfo& s : kPictureSizes) {
            std::string error;
            backgrounds[indexOf(s.size)] = render(s.size, *backdrop, ui::Rgba{0, 0, 0, 1}, &error);
            if (!backgrounds[indexOf(s.size)]) return "cannot draw the background: " + error;
        }
        return {};
    }

    // The canvas placed on a picture of `size` as a scene fits its screen.
    std::optional<CapturedImage> render(PictureSize size, const ui::View& layer, ui::Rgba clear, std::string* error) {
        const PictureSizeInfo& info = pictureSizeInfo(size);
        const ui::IntSize screen{info.width, info.height};
        ui::CanvasScaler scaler;
        CanvasControl::apply(scaler, screen);
        const ui::Vec2 visible = scaler.visibleCanvas(screen);
        stage::placeStage(*figureStage, visible);
        stage::coverVisible(*backdrop, visible);
        PictureSpec spec{{&layer}, scaler.canvasToScreen(screen), screen, clear};
        CapturedImage image{screen.w, screen.h, {}};
        image.rgba.reserve(size_t(screen.w) * size_t(screen.h) * 4);
        const bool drawn = capture->renderPicture(
            spec, screen.h,
            [&](const CapturedImage& rows, int) {
                image.rgba.insert(image.rgba.end(), rows.rgba.begin(), rows.rgba.end());
                return true;
            },
            error);
        if (!drawn) return std::nullopt;
        return image;
    }

    std::optional<CapturedImage> figure(const saveItemInfo& design, PictureSize size, std::string* error) {
        saveItemInfo checked = design;
        checkRecord(checked);
        panel->showPanel2(checked);
        std::optional<CapturedImage> image = render(size, *figureStage, ui::Rgba{0, 0, 0, 0}, error);
        if (sprites->cachedCount() > kKeptSprites) sprites->releaseUnused();
        return image;
    }

    // One job's pixels: the background alone, the figure alone, or the
    // figure laid over the background.
    std::optional<CapturedImage> draw(Job::Kind kind, const saveItemInfo& design, PictureSize size, std::string* why) {
        if (kind == Job::Kind::Background) return backgrounds[indexOf(size)];
        std::optional<CapturedImage> image = figure(design, size, why);
        if (image && kind == Job::Kind::Png) image = stage::layOver(*image, *backgrounds[indexOf(size)]);
        return image;
    }
};

// One drawing process and the painter's end of its socket.
struct DesignPainter::Worker {
    pid_t pid = -1;
    int fd = -1;
    // What the process said when it started: empty when it can draw.
    std::string startError;

    ~Worker() { stop(); }

    bool running() const { return pid > 0; }

    // Starts `program --draw-worker assets [decoded]` and waits for it to
    // say whether it can draw; the error when it cannot be started or
    // cannot draw.
    std::string start(const DrawProcesses& processes, const std::filesystem::path& assets,
                      const std::filesystem::path& decoded) {
        int sv[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
            return std::string("cannot make a socket for a drawing process: ") + std::strerror(errno);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's end becomes descriptor 3 without close-on-exec, and
        // nothing else of the server (listening sockets, the database) is
        // left open in the drawing process.
        posix_spawn_file_actions_adddup2(&actions, sv[1], kWorkerFd);
        posix_spawn_file_actions_addclosefrom_np(&actions, kWorkerFd + 1);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        // A group of its own: a terminal's Ctrl-C stops the server, which
        // then ends its drawing processes itself.
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
        const std::string program = processes.program.string(), assetText = assets.string();
        const std::string decodedText = decoded.string();
        const std::string name = processes.name.empty() ? program : processes.name;
        char* argv[] = {const_cast<char*>(name.c_str()), const_cast<char*>("--draw-worker"),
                        const_cast<char*>(assetText.c_str()),
                        decoded.empty() ? nullptr : const_cast<char*>(decodedText.c_str()), nullptr};
        pid_t child = -1;
        const int rc = ::posix_spawn(&child, program.c_str(), &actions, &attr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        ::close(sv[1]);
        if (rc != 0) {
            ::close(sv[0]);
            return "cannot start the drawing process " + program + ": " + std::strerror(rc);
        }
        pid = child;
        fd = sv[0];
        std::string hello;
        if (!readFrame(fd, &hello, std::chrono::steady_clock::now() + std::chrono::milliseconds(kWorkerStartMs)) ||
            hello.size() <= kWorkerHello.size() || hello.compare(0, kWorkerHello.size(), kWorkerHello) != 0) {
            stop();
            return "the drawing process " + program + " did not start";
        }
        if (hello[kWorkerHello.size()] != '\0') {
            std::string why = hello.substr(kWorkerHello.size() + 1);
            stop();
            return why;
        }
        return {};
    }

    // Closes the socket and ends the process (a drawing under way is lost).
    void stop() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        }
        pid = -1;
    }

    // Sends the job and reads its answer; false (the process ended) when
    // it died, closed its end or did not answer in time.
    bool draw(const Job& job, Result* result) {
        std::string request;
        request.push_back(char(job.kind));
        request.push_back(char(indexOf(job.size)));
        const std::vector<unsigned char> fields = encodeFields(job.design), jewels = encodeJewels(job.design);
        putU32(request, uint32_t(job.design.jitemCnt));
        putU32(request, uint32_t(fields.size()));
        request.append(fields.begin(), fields.end());
        putU32(request, uint32_t(jewels.size()));
        request.append(jewels.begin(), jewels.end());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWorkerAnswerMs);
        std::string answer;
        if (!writeFrame(fd, request, deadline) || !readFrame(fd, &answer, deadline) || answer.empty()) {
            stop();
            return false;
        }
        std::string_view in(answer);
        const char status = in.front();
        in.remove_prefix(1);
        if (status != '\0') {
            result->why = std::string(in);
            return true;
        }
        uint32_t w = 0, h = 0;
        if (!takeU32(in, &w) || !takeU32(in, &h)) {
            result->why = "the drawing process answered nonsense";
            return true;
        }
        if (job.kind == Job::Kind::Png) {
            result->png = std::string(in);
        } else if (uint64_t(w) * h * 4 == in.size()) {
            result->image = CapturedImage{int(w), int(h), std::vector<uint8_t>(in.begin(), in.end())};
        } else {
            result->why = "the drawing process answered nonsense";
        }
        return true;
    }
};

DesignPainter::DesignPainter(std::filesystem::path assets, size_t queueLimit, DrawProcesses processes,
                             std::filesystem::path decoded)
    : m_assets(std::move(assets)), m_decoded(std::move(decoded)), m_queueLimit(queueLimit),
      m_processes(std::move(processes)) {
    const size_t slots = size_t(std::max(0, m_processes.count));
    std::vector<std::future<std::string>> outcomes;
    m_pids.assign(slots, 0);
    if (slots == 0) {
        std::promise<std::string> started;
        outcomes.push_back(started.get_future());
        m_threads.emplace_back([this, p = std::move(started)]() mutable { run(std::move(p)); });
    }
    for (size_t slot = 0; slot < slots; ++slot) {
        std::promise<std::string> started;
        outcomes.push_back(started.get_future());
        m_threads.emplace_back([this, slot, p = std::move(started)]() mutable { serve(slot, std::move(p)); });
    }
    for (auto& outcome : outcomes) {
        std::string error = outcome.get();
        if (m_startError.empty()) m_startError = std::move(error);
    }
}

DesignPainter::~DesignPainter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        if (t.joinable()) t.join();
    std::lock_guard lock(m_mutex);
    for (auto& job : m_queue) job->done.set_value({std::nullopt, {}, "the server is stopping"});
    m_queue.clear();
}

uint64_t DesignPainter::drawings() const {
    std::lock_guard lock(m_mutex);
    return m_drawings;
}

std::vector<int> DesignPainter::workerPids() const {
    std::lock_guard lock(m_mutex);
    std::vector<int> pids;
    for (int pid : m_pids)
        if (pid > 0) pids.push_back(pid);
    return pids;
}

std::shared_ptr<DesignPainter::Job> DesignPainter::next() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping) return nullptr;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // A caller that stopped waiting has answered already.
        if (!job->abandoned.load()) return job;
        job->done.set_value({std::nullopt, {}, "abandoned"});
    }
}

void DesignPainter::finish(const std::shared_ptr<Job>& job, Result result) {
    if (job->kind != Job::Kind::Background && (result.image || !result.png.empty())) metrics().picturesDrawn.add();
    {
        std::lock_guard lock(m_mutex);
        ++m_drawings;
    }
    job->done.set_value(std::move(result));
}

void DesignPainter::run(std::promise<std::string> started) {
    Engine engine;
    std::string error = engine.start(m_assets, m_decoded);
    const bool usable = error.empty();
    started.set_value(std::move(error));
    while (std::shared_ptr<Job> job = next()) {
        Result result;
        if (!usable) result.why = "drawing is not available";
        else result.image = engine.draw(job->kind, job->design, job->size, &result.why);
        finish(job, std::move(result));
    }
}

void DesignPainter::serve(size_t slot, std::promise<std::string> started) {
    Worker worker;
    auto begin = [&] {
        std::string error = worker.start(m_processes, m_assets, m_decoded);
        std::lock_guard lock(m_mutex);
        m_pids[slot] = worker.running() ? worker.pid : 0;
        return error;
    };
    std::string error = begin();
    // A process that cannot draw at all (no artwork) is not started again.
    const bool usable = worker.running() || error.rfind("no artwork", 0) != 0;
    started.set_value(error);
    while (std::shared_ptr<Job> job = next()) {
        Result result;
        if (usable && !worker.running()) error = begin();
        if (!worker.running()) {
            result.why = "drawing is not available: " + error;
        } else if (!worker.draw(*job, &result)) {
            // The process died (or hung and was ended) on this design: it
            // is answered with an error and the next one gets a fresh process.
            logWarning("a drawing process stopped while drawing design No. " + std::to_string(job->design.infoNo) +
                       "; another is started");
            result.why = "the drawing process stopped";
            std::lock_guard lock(m_mutex);
            m_pids[slot] = 0;
        }
        finish(job, std::move(result));
    }
}

bool DesignPainter::submit(const std::shared_ptr<Job>& job) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || m_queue.size() >= m_queueLimit) return false;
        m_queue.push_back(job);
    }
    m_wake.notify_one();
    return true;
}

DesignPainter::Drawn DesignPainter::draw(const saveItemInfo& design, PictureSize size, std::chrono::milliseconds wait) {
    Drawn drawn;
    auto job = std::make_shared<Job>();
    job->design = design;
    job->size = size;
    auto result = job->done.get_future();
    if (!submit(job)) {
        drawn.outcome = Drawn::Outcome::Busy;
        drawn.error = "too many pictures waiting to be drawn";
        return drawn;
    }
    if (result.wait_for(wait) != std::future_status::ready) {
        job->abandoned = true;
        drawn.outcome = Drawn::Outcome::Busy;
        drawn.error = "the picture was not drawn in time";
        return drawn;
    }
    Result r = result.get();
    if (r.png.empty() && r.image) r.png = encodedPng(*r.image, &r.why);
    if (r.png.empty()) {
        drawn.error = r.why.empty() ? "the picture cannot be drawn" : r.why;
        return drawn;
    }
    drawn.png = std::move(r.png);
    drawn.outcome = Drawn::Outcome::Drawn;
    return drawn;
}

std::optional<CapturedImage> DesignPainter::drawLayer(const saveItemInfo& design, PictureSize size, Layer layer,
                                                      std::chrono::milliseconds wait) {
    auto job = std::make_shared<Job>();
    job->kind = layer == Layer::Figure ? Job::Kind::Figure : Job::Kind::Background;
    job->design = design;
    job->size = size;
    auto result = job->done.get_future();
    if (!submit(job) || result.wait_for(wait) != std::future_status::ready) {
        job->abandoned = true;
        return std::nullopt;
    }
    return result.get().image;
}

int runDrawWorker(const std::filesystem::path& assets, const std::filesystem::path& decoded, int fd) {
    // Ends with the server's thread that started it, whatever kills the
    // server; a closed socket ends it as well.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const auto never = std::chrono::steady_clock::time_point::max();
    DesignPainter::Engine engine;
    const std::string error = engine.start(assets, decoded);
    const std::string hello = std::string(kWorkerHello) + (error.empty() ? '\0' : '\1') + error;
    if (!writeFrame(fd, hello, never)) return 1;
    if (!error.empty()) return 1;
    std::string request;
    while (readFrame(fd, &request, never)) {
        std::string_view in(request);
        uint32_t jitemCnt = 0, fieldsSize = 0, jewelsSize = 0;
        std::string_view fields, jewels;
        saveItemInfo design;
        const bool read = in.size() >= 2 && uint8_t(in[0]) <= uint8_t(DesignPainter::Job::Kind::Background) &&
                          uint8_t(in[1]) < std::size(kPictureSizes);
        const auto kind = read ? DesignPainter::Job::Kind(in[0]) : DesignPainter::Job::Kind::Png;
        const auto size = read ? PictureSize(in[1]) : PictureSize::Page;
        if (read) in.remove_prefix(2);
        const bool whole =
            read && takeU32(in, &jitemCnt) && takeU32(in, &fieldsSize) && takeBytes(in, fieldsSize, &fields) &&
            takeU32(in, &jewelsSize) && takeBytes(in, jewelsSize, &jewels) &&
            decodeDesign({reinterpret_cast<const unsigned char*>(fields.data()), fields.size()},
                         {reinterpret_cast<const unsigned char*>(jewels.data()), jewels.size()}, int32_t(jitemCnt),
                         &design);
        std::string why, answer;
        std::optional<CapturedImage> image;
        if (!whole) why = "the drawing request is not a design";
        else image = engine.draw(kind, design, size, &why);
        if (image && kind == DesignPainter::Job::Kind::Png) {
            const std::string png = encodedPng(*image, &why);
            answer = png.empty() ? answerFrame(nullptr, {}, why) : answerFrame(&*image, png, {});
        } else if (image) {
            answer = answerFrame(&*image, {reinterpret_cast<const char*>(image->rgba.data()), image->rgba.size()}, {});
        } else {
            answer = answerFrame(nullptr, {}, why.empty() ? "the picture cannot be drawn" : why);
        }
        if (!writeFrame(fd, answer, never)) return 1;
    }
    return 0;
}

} // namespace brastel::server
