// What one edit costs: the figure's redraw (showPanel) with all 14 armour
// slots at colour type 3 and 60 jewels, and one frame of the main scene with
// that figure and the jewel slot's strip of 202 cells.
//   BM_ShowPanel              showPanel alone (fake artwork)
//   BM_MainFrameNull          showPanel + the tree walk into the null backend
//   BM_MainFrameSoftware      the same frame drawn by SDL's software renderer
//   BM_SoftwareDrawOnly       the tree walk alone in the software renderer
//   BM_RawSdlGeometry         the very same triangles as plain SDL_RenderGeometry
//   BM_HistoryUndoRedo        one undo and one redo of the history alone (the
//                             60-jewel design copied back twice); counters: the
//                             memory of a 100-step history of that design
//   BM_HistoryIdleCheck       the per-frame check that nothing changed
//   BM_MainUndoRedoFrame      onUndo + onRedo in the main scene (figure and jewel
//                             strip rebuilt) and one frame into the null backend
//   BM_MainThemeFrame         a tap on an outfit theme (two themes in turn, each
//                             an undo step, figure and jewel strip rebuilt) and
//                             one frame into the null backend
//   BM_BackendReplay          the same triangles through the SDL backend, without
//                             the tree (the backend splits very large triangles,
//                             which SDL's software rasteriser maps wrongly)
// The software numbers use the build's artwork when it exists.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include <SDL.h>

#include "core/item_sort.h"
#include "core/scene.h"
#include "editor/design_history.h"
#include "editor/go_main.h"
#include "editor/outfit_themes.h"
#include "editor/select_panel.h"
#include "editor/theme_panel.h"
#include "figure/armor_panel.h"
#include "heavy_design.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_sprite_loader.h"
#include "platform/services.h"
#include "platform/ui/draw_tree.h"
#include "platform/ui/image_view.h"
#include "platform/ui/render_backend.h"

using namespace brastel;

namespace {

using brastel::bench::fillDesign;

// A main scene in the jewel slot, its figure filled, on a 1080 x 1920 screen.
struct MainSceneFrame {
    explicit MainSceneFrame(ui::SpriteLoader& loader)
        : dir(std::filesystem::temp_directory_path() / "brastel_bench_figure"), services(dir) {
        ui::setSpriteLoader(&loader);
        ctx.scheduler = &scheduler;
        ctx.sprites = &loader;
        ctx.audio = &audio;
        ctx.clock = &services.clock();
        ctx.services = &brastel::services();
        ctx.screen = {1080, 1920};
        // The panels the app builds the scene with that draw in every frame.
        scene = go_Main::build(ctx, {brastel::editor::addBackgroundPanel, brastel::editor::addSavePanels});
        scene->fitScreen();
        main = scene->controllerAs<go_Main>();
        main->start();
        fillDesign(*main->m_obj_armorPanel);
        while (main->m_obj_selectPanel->m_selectMode != ItemType::jewel) main->m_obj_selectPanel->onNextBtn();
        main->m_obj_armorPanel->showPanel();
        ui::applyPendingDestroys();
    }
    ~MainSceneFrame() {
        scene.reset();
        ui::applyPendingDestroys();
        ui::setSpriteLoader(nullptr);
        util_ItemInfo::resetData();
    }
    void redraw() {
        main->m_obj_armorPanel->showPanel();
        ui::applyPendingDestroys();
    }
    void draw(ui::RenderBackend& backend) {
        backend.beginFrame(scene->backgroundColour());
        ui::drawTree(scene->root(), backend, scene->scaler().canvasToScreen(ctx.screen));
        backend.endFrame();
    }

    std::filesystem::path dir;
    ScopedServices services;
    ui::Scheduler scheduler;
    ui::NullAudio audio;
    SceneContext ctx;
    std::unique_ptr<Scene> scene;
    go_Main* main = nullptr;
};

void BM_ShowPanel(benchmark::State& state) {
    ui::FakeSpriteLoader loader;
    MainSceneFrame f(loader);
    for (auto _ : state) f.redraw();
    state.counters["jewels"] = double(util_ItemInfo::g_listJewel.size());
}
BENCHMARK(BM_ShowPanel)->Unit(benchmark::kMicrosecond);

void BM_MainFrameNull(benchmark::State& state) {
    ui::FakeSpriteLoader loader;
    MainSceneFrame f(loader);
    ui::NullBackend backend({1080, 1920});
    for (auto _ : state) {
        backend.resetCounts();
        f.redraw();
        f.draw(backend);
    }
    state.counters["vertices"] = double(backend.vertexCount());
    state.counters["drawCalls"] = double(backend.drawCalls());
}
BENCHMARK(BM_MainFrameNull)->Unit(benchmark::kMicrosecond);

// One more step of the heaviest design: a jewel moved.
void moveAJewel(int i) {
    util_ItemInfo::g_listJewel[size_t(i % util_ItemInfo::MAXItemCnt)].pos.x += 1;
    editor::DesignHistory::instance().record();
}

void BM_HistoryUndoRedo(benchmark::State& state) {
    ui::FakeSpriteLoader loader;
    MainSceneFrame f(loader);
    editor::DesignHistory& history = editor::DesignHistory::instance();
    history.clear();
    for (int i = 0; i < 100; ++i) moveAJewel(i);
    for (auto _ : state) {
        history.undo();
        history.redo();
    }
    state.counters["steps"] = double(history.undoCount());
    state.counters["historyKiB"] = double(history.memoryBytes()) / 1024;
    state.counters["stepKiB"] = double(history.memoryBytes()) / 1024 / double(history.undoCount() + 1);
    history.clear();
}
BENCHMARK(BM_HistoryUndoRedo)->Unit(benchmark::kMicrosecond);

void BM_HistoryIdleCheck(benchmark::State& state) {
    ui::FakeSpriteLoader loader;
    MainSceneFrame f(loader);
    editor::DesignHistory& history = editor::DesignHistory::instance();
    history.clear();
    for (auto _ : state) benchmark::DoNotOptimize(history.record());
}
BENCHMARK(BM_HistoryIdleCheck)->Unit(benchmark::kMicrosecond);

void BM_MainUndoRedoFrame(benchmark::State& state) {
    ui::FakeSpriteLoader loader;
    MainSceneFrame f(loader);
    ui::NullBackend backend({1080, 1920});
    editor::DesignHistory& history = editor::DesignHistory::instance();
    history.clear();
    moveAJewel(0);
    for (auto _ : state) {
        f.main->onUndo();
        f.main->onRedo();
        ui::applyPendingDestroys();
        f.draw(backend);
    }
    state.counters["jewels"] = double(util_ItemInfo::g_listJewel.size());
    history.clear();
}
BENCHMARK(BM_MainUndoRedoFrame)->Unit(benchmark::kMicrosecond);

void BM_MainThemeFrame(benchmark::State& state) {
    ui::FakeSpriteLoader loader;
    MainSceneFrame f(loader);
    ui::NullBackend backend({1080, 1920});
    editor::DesignHistory& history = editor::DesignHistory::instance();
    history.clear();
    const editor::OutfitTheme* themes[] = {editor::findOutfitTheme("gold"), editor::findOutfitTheme("night")};
    int i = 0;
    for (auto _ : state) {
        editor::wearTheme(*f.main, *themes[i++ % 2]);
        ui::applyPendingDestroys();
        f.draw(backend);
    }
    state.counters["jewels"] = double(util_ItemInfo::g_listJewel.size());
    history.clear();
}
BENCHMARK(BM_MainThemeFrame)->Unit(benchmark::kMicrosecond);

// A backend that draws through SDL and keeps a copy of every call, so the
// same triangles can be replayed without the view tree.
class RecordingBackend final : public ui::RenderBackend {
public:
    explicit RecordingBackend(sdl::SdlRenderBackend& inner) : m_inner(inner) {}
    struct Call {
        SDL_Texture* texture;
        std::vector<ui::Vertex> vertices;
        std::vector<int> indices;
        ui::Rect clip;
    };
    ui::IntSize outputSize() const override { return m_inner.outputSize(); }
    void beginFrame(ui::Rgba clear) override {
        m_calls.clear();
        m_clip = {};
        m_inner.beginFrame(clear);
    }
    void endFrame() override { m_inner.endFrame(); }
    void drawTriangles(const ui::Sprite* texture, std::span<const ui::Vertex> vertices,
                       std::span<const int> indices) override {
        SDL_Texture* t = texture ? static_cast<const sdl::TextureSprite*>(texture)->texture() : nullptr;
        m_calls.push_back({t, {vertices.begin(), vertices.end()}, {indices.begin(), indices.end()}, m_clip});
        m_inner.drawTriangles(texture, vertices, indices);
    }
    ui::SpriteRef renderText(std::string_view utf8, const ui::TextStyle& style) override {
        return m_inner.renderText(utf8, style);
    }
    void setClip(const ui::Rect& pixels) override {
        m_clip = pixels;
        m_inner.setClip(pixels);
    }
    const std::vector<Call>& calls() const { return m_calls; }

private:
    sdl::SdlRenderBackend& m_inner;
    std::vector<Call> m_calls;
    ui::Rect m_clip;
};

struct Software {
    Software() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_Init(SDL_INIT_VIDEO);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        backend = std::make_unique<sdl::SdlRenderBackend>(renderer);
        loader = std::make_unique<sdl::SdlSpriteLoader>(*backend, BRASTEL_BENCH_ASSET_DIR);
    }
    ~Software() {
        loader.reset();
        backend.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        SDL_Quit();
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<sdl::SdlRenderBackend> backend;
    std::unique_ptr<sdl::SdlSpriteLoader> loader;
};

void BM_MainFrameSoftware(benchmark::State& state) {
    Software sw;
    MainSceneFrame f(*sw.loader);
    for (auto _ : state) {
        f.redraw();
        f.draw(*sw.backend);
    }
}
BENCHMARK(BM_MainFrameSoftware)->Unit(benchmark::kMillisecond);

// Argument: 0 the whole frame, 1 the figure alone, 2 the editor alone,
// 3 the editor without its thumbnail strip.
void BM_SoftwareDrawOnly(benchmark::State& state) {
    Software sw;
    MainSceneFrame f(*sw.loader);
    if (state.range(0) == 1) f.main->m_obj_selectPanel->hide();
    if (state.range(0) >= 2) f.main->m_figureStage->hide();
    if (state.range(0) == 3) f.main->m_obj_selectPanel->find("m_strip")->hide();
    for (auto _ : state) f.draw(*sw.backend);
}
BENCHMARK(BM_SoftwareDrawOnly)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_RawSdlGeometry(benchmark::State& state) {
    Software sw;
    MainSceneFrame f(*sw.loader);
    RecordingBackend rec(*sw.backend);
    f.draw(rec);
    const auto calls = rec.calls();
    const ui::Color8 bg = ui::Color8::from(f.scene->backgroundColour());
    for (auto _ : state) {
        SDL_RenderSetClipRect(sw.renderer, nullptr);
        SDL_SetRenderDrawColor(sw.renderer, bg.r, bg.g, bg.b, bg.a);
        SDL_RenderClear(sw.renderer);
        ui::Rect clip;
        for (const auto& c : calls) {
            if (!(c.clip.x == clip.x && c.clip.y == clip.y && c.clip.w == clip.w && c.clip.h == clip.h)) {
                clip = c.clip;
                if (clip.empty()) {
                    SDL_RenderSetClipRect(sw.renderer, nullptr);
                } else {
                    const SDL_Rect r{int(clip.x), int(clip.y), int(clip.w), int(clip.h)};
                    SDL_RenderSetClipRect(sw.renderer, &r);
                }
            }
            SDL_RenderGeometry(sw.renderer, c.texture, reinterpret_cast<const SDL_Vertex*>(c.vertices.data()),
                               int(c.vertices.size()), c.indices.data(), int(c.indices.size()));
        }
    }
    state.counters["drawCalls"] = double(calls.size());
}
BENCHMARK(BM_RawSdlGeometry)->Unit(benchmark::kMillisecond);

void BM_BackendReplay(benchmark::State& state) {
    Software sw;
    MainSceneFrame f(*sw.loader);
    RecordingBackend rec(*sw.backend);
    f.draw(rec);
    const auto calls = rec.calls();
    // The recorded textures again as sprites the backend can draw.
    std::map<SDL_Texture*, const ui::Sprite*> sprites;
    f.scene->root().forEach([&](ui::View& v) {
        if (auto* img = dynamic_cast<ui::ImageView*>(&v); img && img->sprite()) {
            sprites[static_cast<const sdl::TextureSprite*>(img->sprite().get())->texture()] = img->sprite().get();
        }
    });
    std::vector<const ui::Sprite*> callSprites;
    for (const auto& c : calls) callSprites.push_back(c.texture && sprites.count(c.texture) ? sprites[c.texture] : nullptr);
    for (auto _ : state) {
        sw.backend->beginFrame(f.scene->backgroundColour());
        ui::Rect clip;
        for (size_t i = 0; i < calls.size(); ++i) {
            const auto& c = calls[i];
            if (!(c.clip.x == clip.x && c.clip.y == clip.y && c.clip.w == clip.w && c.clip.h == clip.h)) {
                clip = c.clip;
                sw.backend->setClip(clip);
            }
            // Text sprites are not image views; they are drawn as raw geometry.
            if (c.texture && !callSprites[i]) {
                SDL_RenderGeometry(sw.renderer, c.texture, reinterpret_cast<const SDL_Vertex*>(c.vertices.data()),
                                   int(c.vertices.size()), c.indices.data(), int(c.indices.size()));
            } else {
                sw.backend->drawTriangles(callSprites[i], c.vertices, c.indices);
            }
        }
        sw.backend->endFrame();
    }
    state.counters["drawCalls"] = double(calls.size());
}
BENCHMARK(BM_BackendReplay)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
