#include "server/gallery/design_painter.h"

#include <SDL.h>

#include <array>

#include "core/canvas_control.h"
#include "figure/armor_panel.h"
#include "figure/figure_stage.h"
#include "platform/png_file.h"
#include "platform/sdl/sdl_outside.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_sprite_loader.h"
#include "platform/ui/draw_tree.h"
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

} // namespace

const PictureSizeInfo& pictureSizeInfo(PictureSize size) { return kPictureSizes[indexOf(size)]; }

std::optional<PictureSize> pictureSizeNamed(std::string_view name) {
    for (const PictureSizeInfo& s : kPictureSizes)
        if (s.name == name) return s.size;
    return std::nullopt;
}

struct DesignPainter::Job {
    enum class Kind { Png, Figure, Background } kind = Kind::Png;
    saveItemInfo design;
    PictureSize size = PictureSize::Page;
    std::promise<std::pair<std::optional<CapturedImage>, std::string>> done;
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

    std::string start(const std::filesystem::path& assets) {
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
};

DesignPainter::DesignPainter(std::filesystem::path assets, size_t queueLimit)
    : m_assets(std::move(assets)), m_queueLimit(queueLimit) {
    std::promise<std::string> started;
    std::future<std::string> outcome = started.get_future();
    m_thread = std::thread([this, p = std::move(started)]() mutable { run(std::move(p)); });
    m_startError = outcome.get();
}

DesignPainter::~DesignPainter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

uint64_t DesignPainter::drawings() const {
    std::lock_guard lock(m_mutex);
    return m_drawings;
}

void DesignPainter::run(std::promise<std::string> started) {
    Engine engine;
    std::string error = engine.start(m_assets);
    const bool usable = error.empty();
    started.set_value(std::move(error));
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping) break;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // A caller that stopped waiting has answered already.
        if (job->abandoned.load()) {
            job->done.set_value({std::nullopt, "abandoned"});
            continue;
        }
        std::string why;
        std::optional<CapturedImage> image;
        if (!usable) {
            why = "drawing is not available";
        } else if (job->kind == Job::Kind::Background) {
            image = engine.backgrounds[indexOf(job->size)];
        } else {
            image = engine.figure(job->design, job->size, &why);
            if (image && job->kind == Job::Kind::Png) image = stage::layOver(*image, *engine.backgrounds[indexOf(job->size)]);
            if (image) metrics().picturesDrawn.add();
        }
        {
            std::lock_guard lock(m_mutex);
            ++m_drawings;
        }
        job->done.set_value({std::move(image), std::move(why)});
    }
    std::lock_guard lock(m_mutex);
    for (auto& job : m_queue) job->done.set_value({std::nullopt, "the server is stopping"});
    m_queue.clear();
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
    auto [image, why] = result.get();
    if (!image) {
        drawn.error = why;
        return drawn;
    }
    PngOptions options;
    options.channels = PngChannels::Rgb;
    // The cache keeps the bytes for a year, yet a cold drawing waits for
    // them: the Up filter at level 4 makes files within a few per cent of
    // Sub at level 6 in half the time (bench_gallery, BM_EncodePage).
    options.zlibLevel = 4;
    options.filter = PngFilter::Up;
    std::optional<std::string> png = encodePng(image->width, image->height, image->rgba.data(), options, &drawn.error);
    if (!png) return drawn;
    drawn.png = std::move(*png);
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
    return result.get().first;
}

} // namespace brastel::server
