// The gallery's picture drawing: one design drawn afresh at each size on the
// drawing thread (after a few designs drawn before, as on a server that has
// run a while), PNG encoding included; each iteration draws a design it
// has not drawn before, so nothing is answered from a picture cache. The
// artwork a new mix of parts needs is mapped from the decoded folder, or
// decoded from its PNGs (`decoded` 0).
//
//   taskset -c 6 build-bench/bench/server/bench_gallery
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/item_codes.h"
#include "core/item_info.h"
#include "core/item_sort.h"
#include "figure/figure_stage.h"
#include "platform/png_file.h"
#include "server/gallery/design_painter.h"
#include "storage/design_record.h"

namespace {

using namespace brastel;
using namespace brastel::server;

// The n-th of a family of fully dressed designs, each of another part mix.
saveItemInfo dressed(int n) {
    util_ItemInfo::resetData();
    for (int code : ItemType::kArmorDrawOrder) {
        const auto table = util_ItemSort::tableFor(code);
        if (table.empty()) continue;
        const itemSortStr& part = table[size_t(n * 7 + code * 3) % table.size()];
        util_ItemInfo::armor(code).ID = part.itemID;
        util_ItemInfo::armor(code).colorType = part.ctype;
        util_ItemInfo::armor(code).Color1 = {float(n % 7) / 7, 0.4f, 0.6f, 1};
    }
    saveItemInfo r = recordFromLiveDesign();
    util_ItemInfo::resetData();
    return r;
}

// The decoded artwork a server keeps beside its pictures, made afresh for
// each run of the benchmark (the warm-up drawings fill it).
const std::filesystem::path& decodedFolder() {
    // Never destroyed, so the removal at exit can still name it.
    static const auto* dir = [] {
        auto* d = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                            ("brastel-bench-gallery-" + std::to_string(::getpid())));
        std::filesystem::remove_all(*d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(decodedFolder(), ec);
        });
        return d;
    }();
    return *dir;
}

// A painter keeping its artwork decoded (as a server with an image folder
// does), or one decoding every piece from its PNG. One process draws with
// one painter at a time (the figure is drawn from the live design), so
// asking for the other kind ends the one there was.
DesignPainter& painter(bool keepDecoded = true) {
    static std::unique_ptr<DesignPainter> p;
    static bool kept = false;
    if (!p || kept != keepDecoded) {
        p.reset();
        p = std::make_unique<DesignPainter>(BRASTEL_BENCH_ASSETS, 256, DrawProcesses{},
                                            keepDecoded ? decodedFolder() : std::filesystem::path());
        kept = keepDecoded;
    }
    return *p;
}

void BM_DrawPicture(benchmark::State& state) {
    const PictureSize size = PictureSize(state.range(0));
    DesignPainter& p = painter(state.range(1) != 0);
    if (!p.startError().empty()) {
        state.SkipWithError(p.startError().c_str());
        return;
    }
    // Every part's artwork loaded once before timing.
    for (int n = 0; n < 40; ++n) p.draw(dressed(n), size, std::chrono::seconds(10));
    int n = 1000 + int(state.range(0)) * 100000;
    size_t bytes = 0;
    for (auto _ : state) {
        const saveItemInfo design = dressed(n++);
        DesignPainter::Drawn drawn = p.draw(design, size, std::chrono::seconds(10));
        if (drawn.outcome != DesignPainter::Drawn::Outcome::Drawn) state.SkipWithError(drawn.error.c_str());
        bytes = drawn.png.size();
    }
    state.counters["png_bytes"] = double(bytes);
    state.SetLabel(std::string(pictureSizeInfo(size).name) + (state.range(1) ? "" : ", artwork from PNG"));
}
BENCHMARK(BM_DrawPicture)
    ->ArgNames({"size", "decoded"})
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The page picture's encoding alone, by zlib level, row filter and zlib
// strategy (0 default, 1 filtered, 3 run-length), with the file's size.
void BM_EncodePage(benchmark::State& state) {
    DesignPainter& p = painter();
    if (!p.startError().empty()) {
        state.SkipWithError(p.startError().c_str());
        return;
    }
    const auto wait = std::chrono::seconds(10);
    const saveItemInfo design = dressed(7);
    auto figure = p.drawLayer(design, PictureSize::Page, DesignPainter::Layer::Figure, wait);
    auto background = p.drawLayer(design, PictureSize::Page, DesignPainter::Layer::Background, wait);
    if (!figure || !background) {
        state.SkipWithError("cannot draw the picture");
        return;
    }
    const CapturedImage picture = figure_stage::layOver(*figure, *background);
    PngOptions options;
    options.channels = PngChannels::Rgb;
    options.zlibLevel = int(state.range(0));
    options.filter = PngFilter(state.range(1));
    options.zlibStrategy = int(state.range(2));
    size_t bytes = 0;
    for (auto _ : state) {
        auto png = encodePng(picture.width, picture.height, picture.rgba.data(), options);
        if (!png) state.SkipWithError("cannot encode");
        else bytes = png->size();
    }
    state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_EncodePage)
    ->ArgNames({"level", "filter", "strategy"})
    ->ArgsProduct({{1, 2, 3, 4, 6}, {int(PngFilter::Sub), int(PngFilter::Up)}, {0, 3}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
