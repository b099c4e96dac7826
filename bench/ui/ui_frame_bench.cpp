// One frame of 120 tinted, turned 256 × 256 image views on the 1080 × 1920
// canvas: through the view tree in SDL's software renderer, against the same
// quads drawn with plain SDL_RenderGeometry calls; and the tree's own CPU
// time with the null backend that only counts vertices.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <SDL.h>

#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/draw_tree.h"
#include "platform/ui/image_view.h"
#include "platform/ui/render_backend.h"

using namespace brastel;
using namespace brastel::ui;

namespace {

// The views fill 8 columns by 15 rows. At 256 pixels wide and 120 apart they overlap heavily, so
// the same pixels are blended several times a frame.
constexpr int kViews = 120;
constexpr int kSide = 256;
// Must stay at 9 or below: load() reads a single digit from the path, and the grey 255 - t * 30
// goes below zero from t = 9.
constexpr int kTextures = 4;

struct Placement {
    float x, y, degrees;
    Rgba tint;
};

// Both drawing paths take their quads from here, which keeps their work comparable. Centres are in
// canvas units from the middle with y up: view 0 is at (-420, 840), view 119 at (420, -840). The
// tints stay within 0..1 for all 120 views (red ends at 0.995, green at 0.424), which drawRaw
// needs because it converts them to bytes without clamping.
std::vector<Placement> placements() {
    std::vector<Placement> out;
    for (int i = 0; i < kViews; ++i) {
        const int col = i % 8, row = i / 8;
        out.push_back({-420.0f + col * 120.0f, 840.0f - row * 120.0f, static_cast<float>(i * 7 % 360),
                       {0.4f + 0.005f * i, 0.9f - 0.004f * i, 0.6f, 1}});
    }
    return out;
}

// A loader over textures made in memory: a soft disc with a border, so the
// rasteriser blends real alpha.
class MemoryLoader final : public SpriteLoader {
public:
    explicit MemoryLoader(sdl::SdlRenderBackend& backend) {
        for (int t = 0; t < kTextures; ++t) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    const float dx = x - kSide / 2.0f, dy = y - kSide / 2.0f;
                    const float r = std::sqrt(dx * dx + dy * dy) / (kSide / 2.0f);
                    // Opaque up to 7/8 of the radius, then a linear fade: r = 0.95 gives 0.4, so
                    // alpha 102. The corners, where r exceeds 1, are cut to 0 first, since
                    // converting a negative float to Uint8 is undefined.
                    const Uint8 a = r > 1 ? 0 : static_cast<Uint8>(255 * std::min(1.0f, (1 - r) * 8));
                    const Uint8 v = static_cast<Uint8>(r > 0.8f ? 120 : 255 - t * 30);
                    const Uint32 px = SDL_MapRGBA(s->format, v, v, v, a);
                    // Rows are stepped by pitch, which may be larger than kSide * 4.
                    SDL_memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, &px, 4);
                }
            m_sprites.push_back(backend.spriteFromSurface("bench/" + std::to_string(t), s));
            SDL_FreeSurface(s);
        }
    }
    // The last character of the path is the index, so "bench/2" gives sprite 2. There is no range
    // check: paths must end in a digit below kTextures.
    SpriteRef load(std::string_view path) override { return m_sprites[static_cast<size_t>(path.back() - '0')]; }
    SpriteRef fromPixels(std::string, int, int, const uint8_t*) override { return nullptr; }
    void releaseUnused() override {}
    size_t cachedCount() const override { return m_sprites.size(); }
    const std::vector<SpriteRef>& sprites() const { return m_sprites; }

private:
    std::vector<SpriteRef> m_sprites;
};

// A sprite loader has to be installed before this runs, as the views name their textures only by
// path. Texture i % kTextures matches the choice in drawRaw.
void buildTree(View& root) {
    int i = 0;
    for (const Placement& p : placements()) {
        auto* v = root.emplace<ImageView>("img_" + std::to_string(i), "bench/" + std::to_string(i % kTextures), p.tint);
        v->setPosition(p.x, p.y);
        v->setRotation(0, 0, p.degrees);
        ++i;
    }
}

struct SoftwareFrame {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<sdl::SdlRenderBackend> backend;
    std::unique_ptr<MemoryLoader> loader;

    SoftwareFrame() {
        // Set before SDL_Init, which reads it, so that no display is needed. The final 0 keeps a
        // driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_Init(SDL_INIT_VIDEO);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        backend = std::make_unique<sdl::SdlRenderBackend>(renderer);
        loader = std::make_unique<MemoryLoader>(*backend);
        setSpriteLoader(loader.get());
    }
    ~SoftwareFrame() {
        // Teardown runs against the order of creation: the global loader pointer is cleared before
        // its object goes, and the sprites go before the backend and renderer their textures
        // belong to. Benchmarks declare this frame before their View root, so the views are
        // destroyed first.
        setSpriteLoader(nullptr);
        loader.reset();
        backend.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        SDL_Quit();
    }
};

// The plain version: the same quads, computed and submitted by hand.
void drawRaw(SDL_Renderer* r, const std::vector<SpriteRef>& sprites, const std::vector<Placement>& ps) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    int i = 0;
    for (const Placement& p : ps) {
        const double a = p.degrees * 3.14159265358979323846 / 180;
        const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
        const float h = kSide / 2.0f;
        // Canvas to screen: the origin moves to the centre of the 1080 × 1920 surface and y flips,
        // so view 0 at (-420, 840) lands at (120, 120).
        const float cx = 540 + p.x, cy = 960 - p.y;
        const float lx[4] = {-h, h, h, -h}, ly[4] = {-h, -h, h, h};
        const float u[4] = {0, 1, 1, 0}, v[4] = {1, 1, 0, 0};
        SDL_Vertex vert[4];
        // Adding 0.5 rounds to the nearest byte: 0.6 becomes 153.
        const SDL_Color col{static_cast<Uint8>(p.tint.r * 255 + 0.5f), static_cast<Uint8>(p.tint.g * 255 + 0.5f),
                            static_cast<Uint8>(p.tint.b * 255 + 0.5f), 255};
        for (int k = 0; k < 4; ++k) {
            // Rotates the corner with y up, then subtracts to flip it. At 90 degrees corner 0, the
            // lower left (-128, -128), lands at (cx + 128, cy + 128), the lower right on screen: a
            // counterclockwise turn.
            vert[k].position = {cx + c * lx[k] - s * ly[k], cy - (s * lx[k] + c * ly[k])};
            vert[k].color = col;
            vert[k].tex_coord = {u[k], v[k]};
        }
        // The unchecked cast holds because these sprites were all made by the SDL backend.
        auto* tex = static_cast<const sdl::TextureSprite*>(sprites[static_cast<size_t>(i % kTextures)].get())->texture();
        SDL_RenderGeometry(r, tex, vert, 4, idx, 6);
        ++i;
    }
}

void drawLayer(SoftwareFrame& f, const View& root) {
    f.backend->beginFrame({0, 0, 0, 1});
    // The size given here must match SoftwareFrame's surface and the 540 and 960 in drawRaw, or
    // the two paths would draw different pictures.
    drawTree(root, *f.backend, CanvasScaler{}.canvasToScreen({1080, 1920}));
    f.backend->endFrame();
}

void BM_ViewTreeSoftware(benchmark::State& state) {
    SoftwareFrame f;
    View root;
    buildTree(root);
    // The tree is built once, outside the timing, and nothing moves between frames;
    // BM_ViewTreeNullBackend covers the moving case.
    for (auto _ : state) {
        drawLayer(f, root);
        benchmark::ClobberMemory();
    }
    state.counters["views"] = kViews;
}
BENCHMARK(BM_ViewTreeSoftware)->Unit(benchmark::kMillisecond);

void BM_PlainGeometrySoftware(benchmark::State& state) {
    SoftwareFrame f;
    const auto ps = placements();
    for (auto _ : state) {
        drawRaw(f.renderer, f.loader->sprites(), ps);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainGeometrySoftware)->Unit(benchmark::kMillisecond);

// Both, interleaved, so drift of the machine hits them alike; the counter is
// the ratio of the view tree's time to the plain calls' time.
void BM_ViewTreeOverPlainRatio(benchmark::State& state) {
    SoftwareFrame f;
    View root;
    buildTree(root);
    const auto ps = placements();
    double layer = 0, raw = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = Clock::now();
        drawLayer(f, root);
        auto t1 = Clock::now();
        drawRaw(f.renderer, f.loader->sprites(), ps);
        auto t2 = Clock::now();
        layer += std::chrono::duration<double>(t1 - t0).count();
        raw += std::chrono::duration<double>(t2 - t1).count();
    }
    // A ratio of summed times, not a mean of per-frame ratios, so one disturbed frame weighs
    // little: 1.2 s against 1.0 s gives 1.2. The time the benchmark itself reports covers both
    // paths together.
    state.counters["ratio"] = raw > 0 ? layer / raw : 0;
}
BENCHMARK(BM_ViewTreeOverPlainRatio)->Unit(benchmark::kMillisecond)->MinTime(3);

// An unturned frame (the figure while it is not rotated): the same 120
// views at angle 0, rasterised as triangles or copied as scaled blits.
void BM_UnturnedViewsSoftware(benchmark::State& state) {
    SoftwareFrame f;
    f.backend->setQuadCopies(state.range(0) != 0);
    View root;
    buildTree(root);
    // Replaces the angles set by buildTree. Odd siblings are turned 180 degrees about y, which
    // mirrors them, so the run covers flipped quads as well as plain ones.
    for (const auto& c : root.children()) c->setRotation(0, c->siblingIndex() % 2 ? 180 : 0, 0);
    for (auto _ : state) {
        drawLayer(f, root);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UnturnedViewsSoftware)->Arg(0)->Arg(1)->ArgName("copies")->Unit(benchmark::kMillisecond);

// The tree's own work per frame: walking, transforms, vertices.
void BM_ViewTreeNullBackend(benchmark::State& state) {
    FakeSpriteLoader loader(kSide, kSide);
    setSpriteLoader(&loader);
    View root;
    buildTree(root);
    NullBackend backend({1080, 1920});
    const Affine2 toScreen = CanvasScaler{}.canvasToScreen({1080, 1920});
    const bool moveEveryFrame = state.range(0) != 0;
    // Grows by half a degree a frame, so each frame has a new angle and a full turn takes 720
    // frames.
    float angle = 0;
    for (auto _ : state) {
        // Moving the root dirties every world transform, as a whole-figure
        // turn does.
        if (moveEveryFrame) root.setRotation(0, 0, angle += 0.5f);
        backend.beginFrame({});
        drawTree(root, backend, toScreen);
        backend.endFrame();
    }
    // Both counts run over all iterations, so the quotient does not depend on how many the library
    // chose.
    state.counters["vertices/frame"] = static_cast<double>(backend.vertexCount()) / static_cast<double>(backend.frames());
    // The loader is a local, so the global pointer to it is cleared before it goes out of scope.
    setSpriteLoader(nullptr);
}
BENCHMARK(BM_ViewTreeNullBackend)->Arg(0)->Arg(1)->ArgName("allTransformsDirty")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
