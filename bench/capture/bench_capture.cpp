// Capture to file at 1 × on a 1080 × 1920 screen: the main scene in preview
// with a pattern background, drawn by the software renderer once, then
//  - the screenshot: the frame read back and written as an opaque PNG with
//    the design's chunk (what a share from an ordinary background does at
//    the end of its frame);
//  - the read-back: the figure drawn again offscreen with alpha and written
//    (the transparent background);
//  - the encoder alone on the frame at zlib levels 1 and 6;
//  - the eyedropper's one-pixel read-back of the figure.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <SDL.h>

#include "app/app_shell.h"
#include "app/headless_driver.h"
#include "app/process_state.h"
#include "capture/picture_design.h"
#include "capture/picture_export.h"
#include "core/settings.h"
#include "editor/back_color_panel.h"
#include "editor/figure_colour.h"
#include "editor/go_main.h"
#include "figure/armor_panel.h"
#include "platform/png_file.h"
#include "platform/services.h"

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

} // namespace

BENCHMARK_MAIN();
