// The saved-design browser on a full store (90 designs, 60 jewels each):
// opening it, which draws the first page's four thumbnails, and turning a
// page, each followed by one frame drawn with the null backend, which walks
// the tree and counts the vertices a real renderer would be sent.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "core/msg_panel.h"
#include "figure/armor_panel.h"
#include "platform/services.h"
#include "platform/ui/draw_tree.h"
#include "platform/ui/render_backend.h"
#include "platform/ui/sprite.h"
#include "browser/select_data_panel.h"
#include "storage/save_data.h"
#include "wire/fixed_point.h"

using namespace brastel;

namespace {

// A full design straight from the record's fields: every slot filled, every
// colour set, all 60 jewels spread over the figure.
saveItemInfo fullRecord(int variant) {
    saveItemInfo r;
    for (const RecordField& f : recordFields())
        r.*f.member = f.kind == FieldKind::Int ? 10000 + variant : toFixed(0.25f + 0.005f * float(variant));
    auto jewels = std::make_shared<JewelArray>();
    for (int j = 0; j < kRecordJewelCount; ++j) {
        saveJewelInfo& e = (*jewels)[size_t(j)];
        e.itemID = 100000 + (variant + j) % 200;
        e.itemColortype = 1;
        e.scale = toFixed(0.8f);
        e.posX = toFixed(float((j * 97) % 1100) - 550);
        e.posY = toFixed(float((j * 53) % 1500) - 700);
        e.rotate = toFixed(float(j * 15 % 360));
        e.itemColor1_r = e.itemColor1_g = e.itemColor1_b = toFixed(0.5f);
    }
    r.jitemCnt = kRecordJewelCount;
    r.structJewelArr = jewels;
    return r;
}

struct Fixture {
    Fixture() : services(std::filesystem::temp_directory_path() / "brastel_bench_browser") {
        ui::setSpriteLoader(&sprites);
        util_SaveData::g_saveItemInfoArr.clear();
        for (int i = 0; i < util_SaveData::MAXSaveCnt; ++i) util_SaveData::g_saveItemInfoArr.push_back(fullRecord(i));
        mainPanel = root.emplace<obj_armorPanel>(PanelRole::Main, nullptr);
        browser = root.emplace<obj_selectDataPanel>();
        browser->m_obj_armorPanel = mainPanel;
        browser->m_obj_msgPanel = root.emplace<obj_msgPanel>();
        // Loaded once, as the app would have it after the first opening.
        browser->openPanl();
        browser->hidePanl();
        ui::applyPendingDestroys();
    }
    ~Fixture() {
        ui::applyPendingDestroys();
        ui::setSpriteLoader(nullptr);
        util_SaveData::g_saveItemInfoArr.clear();
    }
    void drawFrame() {
        ui::drawTree(root, backend, scaler.canvasToScreen(backend.outputSize()));
        ui::applyPendingDestroys();
    }

    ScopedServices services;
    ui::FakeSpriteLoader sprites;
    ui::NullBackend backend{{1080, 1920}};
    ui::CanvasScaler scaler;
    ui::View root{"root"};
    obj_armorPanel* mainPanel = nullptr;
    obj_selectDataPanel* browser = nullptr;
};

void BM_OpenFullStoreAndDrawFirstPage(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.browser->m_pageCnt = 1;
        f.browser->openPanl();
        f.drawFrame();
        state.PauseTiming();
        f.browser->hidePanl();
        ui::applyPendingDestroys();
        state.ResumeTiming();
    }
    // What one frame of the open browser sends to a renderer.
    f.browser->openPanl();
    f.backend.resetCounts();
    f.drawFrame();
    state.counters["vertices"] = double(f.backend.vertexCount());
    state.counters["drawCalls"] = double(f.backend.drawCalls());
}
BENCHMARK(BM_OpenFullStoreAndDrawFirstPage)->Unit(benchmark::kMillisecond);

void BM_TurnPageAndDraw(benchmark::State& state) {
    Fixture f;
    f.browser->m_pageCnt = 1;
    f.browser->openPanl();
    for (auto _ : state) {
        if (f.browser->m_pageCnt >= f.browser->m_ttlPageCnt) f.browser->m_pageCnt = 1;
        f.browser->onRight();
        f.drawFrame();
    }
}
BENCHMARK(BM_TurnPageAndDraw)->Unit(benchmark::kMillisecond);

// Drawing the open browser again without any change: the floor of a frame.
void BM_DrawOpenPage(benchmark::State& state) {
    Fixture f;
    f.browser->openPanl();
    for (auto _ : state) f.drawFrame();
}
BENCHMARK(BM_DrawOpenPage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
