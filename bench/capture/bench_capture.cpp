// Capture to file at 1 × on a 1080 × 1920 screen: the main scene in preview
// with a pattern background, drawn by the software renderer once, then
//  - the screenshot: the frame read back and written as an opaque PNG with
//    the design's chunk (what a share from an ordinary background does at
//    the end of its frame);
//  - the read-back: the figure drawn again offscreen with alpha and written
//    (the transparent background);
//  - the encoder alone on the frame at zlib levels 1 and 6;
//  - the eyedropper's one-pixel read-back of the figure;
//  - last, on the heaviest design (14 armour slots at colour type 3, 60
//    jewels): the layered export at 1, 2 and 4 times, OpenRaster and the PNG
//    zip, with the peak memory it adds (counter "addedMB": the process's
//    high-water mark over its size before, the mark reset first) and the
//    longest step the share sheet would take in one frame ("stepMs").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include <SDL.h>

#include "app/app_shell.h"
#include "app/headless_driver.h"
#include "app/process_state.h"
#include "capture/layer_export.h"
#include "capture/share_sheet_panel.h"
#include "storage/design_record.h"
#include "capture/picture_design.h"
#include "capture/picture_export.h"
#include "core/settings.h"
#include "editor/back_color_panel.h"
#include "editor/figure_colour.h"
#include "editor/go_main.h"
#include "figure/armor_panel.h"
#include "platform/png_file.h"
#include "platform/services.h"
#include "heavy_design.h"

using namespace brastel;

namespace {

struct Fixture {
    Fixture() : services(std::filesystem::temp_directory_path() / "brastel_bench_capture") {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        // No sharing server: the title's registration would otherwise fail
        // with a message over the start button, and the scene never loads.
        appSettings().DATA_HOSTURL.clear();
        SDL_Init(SDL_INIT_VIDEO);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        shell = std::make_unique<AppShell>(renderer, nullptr, BRASTEL_BENCH_ASSET_DIR, audio, brastel::services());
        shell->start();
        driver = std::make_unique<HeadlessDriver>(*shell, services.clock());
        for (const char* line : {"wait 0.5", "tap onStart", "wait 0.5", "tap item_200001", "tap m_nextBtn",
                                 "tap item_210002"})
            driver->run(line);
        go_Main* main = shell->scene()->controllerAs<go_Main>();
        if (!main) {
            fprintf(stderr, "the main scene did not open\n");
            std::abort();
        }
        go_Main& c = *main;
        c.m_obj_backColorPanel->doSelectItem(110005);
        c.onPREVIEWBtn();
        c.onswBack();
        driver->frames(1);
        shell->draw();
        scene.figure = {c.m_figureStage};
        for (const auto& layer : c.m_backdrop->children())
            if (layer.get() != c.m_toumeiImg) scene.background.push_back(layer.get());
        scene.scaler = shell->scene()->scaler();
        scene.screen = shell->screen();
        chunks = capture::liveDesignChunks(0);
    }
    ~Fixture() {
        driver.reset();
        shell.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        SDL_Quit();
        resetProcessState();
    }
    std::filesystem::path file() { return services.dataDir().pathOf("image.png"); }

    ScopedServices services;
    ui::NullAudio audio;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<HeadlessDriver> driver;
    capture::PictureScene scene;
    std::vector<PngText> chunks;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ScreenshotToFile(benchmark::State& state) {
    Fixture& f = fixture();
    PngOptions o;
    o.channels = PngChannels::Rgb;
    o.texts = f.chunks;
    for (auto _ : state) {
        auto frame = f.shell->context().capture->capture();
        if (!frame || !writePng(f.file(), frame->width, frame->height, frame->rgba.data(), o))
            state.SkipWithError("capture failed");
    }
    state.counters["bytes"] = double(std::filesystem::file_size(f.file()));
}
BENCHMARK(BM_ScreenshotToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TransparentReadBackToFile(benchmark::State& state) {
    Fixture& f = fixture();
    capture::PictureScene figureOnly = f.scene;
    figureOnly.background.clear();
    for (auto _ : state) {
        if (!capture::exportPicture(*f.shell->context().capture, figureOnly,
                                    {capture::PictureArea::Screen, 1, capture::PictureBack::Transparent}, f.file(),
                                    f.chunks))
            state.SkipWithError("read-back failed");
    }
    state.counters["bytes"] = double(std::filesystem::file_size(f.file()));
}
BENCHMARK(BM_TransparentReadBackToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The drawing part of the read-back alone: the figure drawn again with alpha
// by the software renderer, no encoding (a GPU renderer does this in a
// fraction of a millisecond).
void BM_FigureRedrawOnly(benchmark::State& state) {
    Fixture& f = fixture();
    PictureSpec spec{f.scene.figure, f.scene.scaler.canvasToScreen(f.scene.screen), f.scene.screen, {0, 0, 0, 0}};
    for (auto _ : state)
        f.shell->context().capture->renderPicture(spec, f.scene.screen.h, [](const CapturedImage&, int) { return true; });
}
BENCHMARK(BM_FigureRedrawOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The eyedropper's read-back of one tapped pixel: the figure drawn alone, as
// above, and one pixel kept.
void BM_EyedropperPixel(benchmark::State& state) {
    Fixture& f = fixture();
    const ui::Vec2 chest = f.shell->scene()->root().find("m_figureStage")->worldPosition();
    for (auto _ : state) {
        const auto c = editor::figureColourAt(*f.shell->context().capture, f.scene.figure, f.scene.scaler,
                                              f.scene.screen, chest);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_EyedropperPixel)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole frame as the app draws it, for scale.
void BM_DrawFrame(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) f.shell->draw();
}
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodeFrame(benchmark::State& state) {
    Fixture& f = fixture();
    const auto frame = f.shell->context().capture->capture();
    PngOptions o;
    o.channels = PngChannels::Rgb;
    o.zlibLevel = int(state.range(0));
    for (auto _ : state) writePng(f.file(), frame->width, frame->height, frame->rgba.data(), o);
    state.counters["bytes"] = double(std::filesystem::file_size(f.file()));
}
BENCHMARK(BM_EncodeFrame)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// The process's resident size or its high-water mark, in MB (Linux).
double procStatusMB(const char* key) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kb = 0;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0) kb = std::atof(line + n + 1);
    std::fclose(f);
    return kb / 1024;
}

// Resets the high-water mark to the present size.
void resetPeakMemory() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

void heavyDesign(Fixture& f) {
    static bool filled = false;
    if (filled) return;
    filled = true;
    go_Main& c = *f.shell->scene()->controllerAs<go_Main>();
    brastel::bench::fillDesign(*c.m_obj_armorPanel);
    c.m_obj_armorPanel->showPanel();
    ui::applyPendingDestroys();
    f.shell->draw();
    f.scene.backdrop.clear();
    for (const auto& layer : c.m_backdrop->children())
        if (layer.get() != c.m_toumeiImg) f.scene.backdrop.push_back(layer.get());
}

// The heaviest design's layers at `range(0)` times the screen, as
// OpenRaster (range(1) = 0) or the PNG zip (1).
void BM_LayeredExport(benchmark::State& state) {
    Fixture& f = fixture();
    heavyDesign(f);
    const auto format = state.range(1) == 0 ? capture::LayerFormat::OpenRaster : capture::LayerFormat::PngZip;
    const std::filesystem::path target =
        f.services.dataDir().pathOf(format == capture::LayerFormat::OpenRaster ? "layers.ora" : "layers.zip");
    double added = 0, peak = 0, longest = 0;
    int layers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = procStatusMB("VmRSS:");
        resetPeakMemory();
        state.ResumeTiming();
        capture::LayerExportInput in;
        in.scene = f.scene;
        in.preset = {capture::PictureArea::Screen, int(state.range(0)), capture::PictureBack::With};
        in.format = format;
        in.target = target;
        in.design = recordFromLiveDesign();
        std::string error;
        auto job = capture::LayerExport::begin(*f.shell->context().capture, in, &error);
        if (!job) {
            state.SkipWithError(error.c_str());
            break;
        }
        // As the share sheet runs it: one step per frame.
        for (bool more = true; more;) {
            const auto t0 = std::chrono::steady_clock::now();
            more = job->step(capture::ShareSheetPanel::kLayerStepSeconds);
            longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        if (job->failed()) {
            state.SkipWithError(job->error().c_str());
            break;
        }
        layers = job->layersWritten();
        state.PauseTiming();
        peak = std::max(peak, procStatusMB("VmHWM:"));
        added = std::max(added, procStatusMB("VmHWM:") - before);
        state.ResumeTiming();
    }
    state.counters["layers"] = layers;
    state.counters["MB"] = double(std::filesystem::file_size(target)) / (1 << 20);
    state.counters["peakMB"] = peak;
    state.counters["addedMB"] = added;
    // The longest a frame waits for the export: one step, which ends after
    // the band that passed the step's time.
    state.counters["stepMs"] = longest;
}
BENCHMARK(BM_LayeredExport)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
