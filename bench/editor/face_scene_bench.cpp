// What opening the face scene and editing in it cost, with fake artwork and
// the null backend (budget: well under 1 ms for building and a frame):
//   BM_FaceSceneBuildAndFrame  build the scene, start it, draw one frame
//   BM_FaceStepFrame           one step press (redraw of the close-up) and a frame
//   BM_FaceModeSwitchFrame     one mode switch (pick, strip rebuilt) and a frame
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "core/scene.h"
#include "editor/go_face.h"
#include "platform/services.h"
#include "platform/ui/draw_tree.h"
#include "platform/ui/render_backend.h"

using namespace brastel;

namespace {

struct FaceSceneWorld {
    FaceSceneWorld() : dir(std::filesystem::temp_directory_path() / "brastel_bench_face"), services(dir) {
        ui::setSpriteLoader(&loader);
        ctx.scheduler = &scheduler;
        ctx.sprites = &loader;
        ctx.audio = &audio;
        ctx.clock = &services.clock();
        ctx.services = &brastel::services();
        ctx.screen = {1080, 1920};
        ctx.requestScene = [](std::string) {};
    }
    ~FaceSceneWorld() {
        ui::applyPendingDestroys();
        ui::setSpriteLoader(nullptr);
    }
    std::unique_ptr<Scene> open() {
        auto scene = editor::buildFaceScene(ctx);
        scene->fitScreen();
        scene->controller()->start();
        return scene;
    }
    void draw(Scene& scene) {
        backend.beginFrame(scene.backgroundColour());
        ui::drawTree(scene.root(), backend, scene.scaler().canvasToScreen(ctx.screen));
        backend.endFrame();
    }

    std::filesystem::path dir;
    ScopedServices services;
    ui::FakeSpriteLoader loader;
    ui::Scheduler scheduler;
    ui::NullAudio audio;
    ui::NullBackend backend{{1080, 1920}};
    SceneContext ctx;
};

void BM_FaceSceneBuildAndFrame(benchmark::State& state) {
    FaceSceneWorld w;
    for (auto _ : state) {
        w.backend.resetCounts();
        auto scene = w.open();
        w.draw(*scene);
        scene.reset();
        ui::applyPendingDestroys();
    }
    state.counters["vertices"] = double(w.backend.vertexCount());
}
BENCHMARK(BM_FaceSceneBuildAndFrame)->Unit(benchmark::kMicrosecond);

void BM_FaceStepFrame(benchmark::State& state) {
    FaceSceneWorld w;
    auto scene = w.open();
    auto* face = scene->controllerAs<go_Face>();
    face->selectMode3();
    for (auto _ : state) {
        face->onRightBtn();
        face->onLeftBtn();
        w.draw(*scene);
    }
}
BENCHMARK(BM_FaceStepFrame)->Unit(benchmark::kMicrosecond);

void BM_FaceModeSwitchFrame(benchmark::State& state) {
    FaceSceneWorld w;
    auto scene = w.open();
    auto* face = scene->controllerAs<go_Face>();
    bool eyes = false;
    for (auto _ : state) {
        eyes = !eyes;
        if (eyes) {
            face->selectMode3();
        } else {
            face->selectMode2();
        }
        ui::applyPendingDestroys();
        w.draw(*scene);
    }
}
BENCHMARK(BM_FaceModeSwitchFrame)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
