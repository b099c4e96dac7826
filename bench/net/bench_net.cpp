// The shared-design browser's costs, each well under a 60 Hz frame:
// - decoding a full listing page (four designs of 60 jewels, about 110 kB of
//   JSON) and checking its records, as the browser does with every answer;
// - showing those four designs in the cells and drawing one frame with the
//   null backend;
// - a listing round trip against the real brastel-server on 127.0.0.1
//   through the app's client (multi handle, scheduler task), beside a bare
//   libcurl request of the same bytes on a kept-alive handle. The ratio of
//   the two is the client's overhead.
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <filesystem>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/busy_indicator.h"
#include "core/msg_panel.h"
#include "core/scene.h"
#include "core/settings.h"
#include "figure/armor_panel.h"
#include "net/curl_http_client.h"
#include "net/net_answer.h"
#include "net/network_panel.h"
#include "net/util_net.h"
#include "net/server_process.h"
#include "platform/services.h"
#include "platform/ui/draw_tree.h"
#include "platform/ui/render_backend.h"
#include "platform/ui/sprite.h"
#include "storage/record_check.h"
#include "wire/check_key.h"
#include "wire/design_form.h"
#include "wire/fixed_point.h"

using namespace brastel;
using json = nlohmann::json;

namespace {

// Makes synthetic full designs and measures them three ways: as JSON that is decoded, as records
// put into the browser and drawn, and as uploads whose listing is fetched back from a server
// process. fullRecord supplies the designs for all three. The two round-trip benchmarks share one
// server and one prepared request, so their figures can be compared. This id signs only the page
// built in memory; the round trips use the uuid the server hands out.
constexpr const char* kUuid = "bench-device";

// A full design in range: every slot filled, all 60 jewels spread out.
saveItemInfo fullRecord(int variant) {
    // Variants 0 to 3 differ slightly in fields, item ids and infoNo, so the four designs of a
    // page are not copies of one another.
    saveItemInfo r;
    // Int fields cycle through 1, 2, 3, 1 for variants 0 to 3; the others are fixed-point and rise
    // from 0.25 to 0.265.
    for (const RecordField& f : recordFields())
        r.*f.member = f.kind == FieldKind::Int ? 1 + variant % 3 : toFixed(0.25f + 0.005f * float(variant));
    auto jewels = std::make_shared<JewelArray>();
    for (int j = 0; j < kRecordJewelCount; ++j) {
        saveJewelInfo& e = (*jewels)[size_t(j)];
        // Consecutive ids, so the 60 jewels of one design all differ: variant 3 runs from 100003
        // to 100062.
        e.itemID = 100000 + (variant + j) % 200;
        e.itemColortype = 1;
        e.scale = toFixed(0.8f);
        // 97 shares no factor with 1100, so no two jewels get the same x. Jewel 12 gives 1164 %
        // 1100 - 550 = -486, and the range is -550 to 549.
        e.posX = toFixed(float((j * 97) % 1100) - 550);
        e.posY = toFixed(float((j * 53) % 1500) - 700);
        // Steps of 15 degrees, back to 0 at jewel 24.
        e.rotate = toFixed(float(j * 15 % 360));
        e.itemColor1_r = e.itemColor1_g = e.itemColor1_b = toFixed(0.5f);
    }
    r.jitemCnt = kRecordJewelCount;
    r.structJewelArr = jewels;
    r.infoNo = 1000 + variant;
    return r;
}

std::string fullPage() {
    // The key is computed from this text while sendtime is sent as a number, so both must be
    // changed together.
    const std::string t = "1700000123";
    json j = {{"errorstatus", 0},
              {"errorstatusSub", 0},
              {"sendtime", 1700000123},
              {"chkKey", getNetChkKey(t, kUuid, AppSettings::defaults().DATA_CHKKEY)},
              {"ttlSWCnt", 40},
              {"getswCnt", 4}};
    // Keys are built from the design's slot on the page, 0 to 3, not from its infoNo.
    const ListingKeys& keys = ListingKeys::get();
    for (int i = 0; i < 4; ++i) {
        const saveItemInfo d = fullRecord(i);
        j[std::string(keys.infoNo(i))] = d.infoNo;
        for (size_t f = 0; f < recordFields().size(); ++f)
            j[std::string(keys.field(i, f))] = d.*recordFields()[f].member;
        j[std::string(keys.goodCnt(i))] = 10 * i;
        j[std::string(keys.chkGood(i))] = 0;
        j[std::string(keys.dlcnt(i))] = 3 * i;
        j[std::string(keys.jitemCnt(i))] = d.jitemCnt;
        // The key takes slot, field, then jewel, while the loops run jewel by jewel.
        for (int k = 0; k < d.jitemCnt; ++k)
            for (size_t f = 0; f < jewelFields().size(); ++f)
                j[std::string(keys.jewel(i, f, k))] = (*d.structJewelArr)[size_t(k)].*jewelFields()[f].member;
    }
    return j.dump();
}

void BM_DecodeFullListingPage(benchmark::State& state) {
    const HttpResponse r{HttpResponse::Outcome::Answered, 200, fullPage(), ""};
    const std::string key = AppSettings::defaults().DATA_CHKKEY;
    for (auto _ : state) {
        // A new page each time, so no iteration decodes into storage left filled by the one
        // before.
        net::ListingPage page;
        const net::NetResult res = net::readListingAnswer(r, kUuid, key, &page);
        if (res.retCode != 0) state.SkipWithError("the page did not read");
        for (saveItemInfo& d : page.designs) checkRecord(d);
        benchmark::DoNotOptimize(page);
    }
    state.counters["bytes"] = double(r.body.size());
}
BENCHMARK(BM_DecodeFullListingPage)->Unit(benchmark::kMillisecond);

// Member order matters: context points at the scheduler, the sprites and the clock, and the views
// under root are given that context. Members are destroyed in reverse, so root goes before all of
// them.
struct PanelFixture {
    PanelFixture() : services(std::filesystem::temp_directory_path() / "brastel_bench_net") {
        // The loader is global state, so it is set before any view is made and cleared in the
        // destructor while sprites still exists.
        ui::setSpriteLoader(&sprites);
        context.scheduler = &scheduler;
        context.sprites = &sprites;
        context.clock = &services.clock();
        context.services = &brastel::services();
        browser = root.emplace<obj_networkPanel>(context);
        browser->m_obj_msgPanel = root.emplace<obj_msgPanel>();
        browser->show();
        for (int i = 0; i < 4; ++i) designs.push_back(fullRecord(i));
    }
    ~PanelFixture() {
        // Runs before any member is destroyed, so queued destroys are applied while root is still
        // whole.
        ui::applyPendingDestroys();
        ui::setSpriteLoader(nullptr);
    }
    void drawFrame() {
        ui::drawTree(root, backend, scaler.canvasToScreen(backend.outputSize()));
        // Applied every frame, so destroys do not pile up over thousands of iterations; their cost
        // counts as part of the frame.
        ui::applyPendingDestroys();
    }
    ScopedServices services;
    ui::Scheduler scheduler;
    ui::FakeSpriteLoader sprites;
    SceneContext context;
    ui::NullBackend backend{{1080, 1920}};
    ui::CanvasScaler scaler;
    ui::View root{"root"};
    obj_networkPanel* browser = nullptr;
    std::vector<saveItemInfo> designs;
};

// setItem() with a received page of four full designs, then one frame.
void BM_ShowPageInFourCellsAndDraw(benchmark::State& state) {
    PanelFixture f;
    // Stands in for a received answer: 4 designs on this page out of 40, hence 10 pages.
    f.browser->m_getswCnt = 4;
    f.browser->m_ttlSWCnt = 40;
    f.browser->m_ttlPageCnt = 10;
    int turn = 0;
    for (auto _ : state) {
        // A different page each time, as paging brings.
        for (int i = 0; i < 4; ++i) f.browser->m_saveItemInfoArr[size_t(i)] = f.designs[size_t((i + turn) % 4)];
        ++turn;
        f.browser->setItem();
        f.drawFrame();
    }
    // Counts add up over the timed frames, so they are cleared and one untimed frame is drawn to
    // report the vertices of a single frame.
    f.backend.resetCounts();
    f.drawFrame();
    state.counters["vertices"] = double(f.backend.vertexCount());
}
BENCHMARK(BM_ShowPageInFourCellsAndDraw)->Unit(benchmark::kMillisecond);

// ---- round trips against the real server

struct ServerFixture {
    ServerFixture() {
        // The process id keeps two runs at the same time out of each other's directory.
        dir = std::filesystem::temp_directory_path() / ("brastel_bench_net_server_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        ok = server.start(dir);
        if (!ok) return;
        // dataRequest is given only a script name, so the host must be set before its first call.
        appSettings().DATA_HOSTURL = server.url();
        // Register one device and upload four full designs through the
        // same frame the app sends, so the page is a full one.
        CURL* e = curl_easy_init();
        std::string body;
        // The plus turns the lambda into a plain function pointer, which the variadic
        // curl_easy_setopt needs. Returning anything but s * n makes libcurl abort the transfer.
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
            static_cast<std::string*>(u)->append(d, s * n);
            return s * n;
        });
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
        const std::string init = encodeForm({{"uuid", ""}, {"osInfo", "bench"}, {"sendtime", "1"}, {"OS", "20"}});
        const std::string initUrl = server.url() + "app_init.php";
        curl_easy_setopt(e, CURLOPT_URL, initUrl.c_str());
        // libcurl keeps this pointer and does not copy the text, so the string must live until the
        // transfer is done.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, init.c_str());
        curl_easy_perform(e);
        // The issued uuid must be in place before the uploads and the listing request are built.
        util_Net::g_uuid = json::parse(body, nullptr, false).value("uuid", "");
        for (int i = 0; i < 4; ++i) {
            Form fields;
            appendUploadFields(fields, fullRecord(i));
            const HttpRequest up = util_Net::dataRequest("app_updataBrastelData.php", fields);
            const std::string form = encodeForm(up.form);
            curl_easy_setopt(e, CURLOPT_URL, up.url.c_str());
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, form.c_str());
            body.clear();
            curl_easy_perform(e);
        }
        curl_easy_cleanup(e);
        // Built once, after the uploads, and kept for both benchmarks: page 1 with the four
        // designs just stored.
        listing = util_Net::dataRequest("app_getDataListBrastel.php",
                                        {{"PAGEITEMCNT", "4"}, {"pageCnt", "1"}, {"selectMode", "1"}});
    }
    ~ServerFixture() {
        // The process is stopped first, so it is not still writing into the directory being
        // removed.
        server.stop();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    testing::ServerProcess server;
    bool ok = false;
    HttpRequest listing;
};

// Built on the first call, so a run filtered to other benchmarks starts no server. Later
// repetitions reuse it, and it is torn down at exit.
ServerFixture& server() {
    static ServerFixture f;
    return f;
}

void BM_ListingRoundTripAppClient(benchmark::State& state) {
    ServerFixture& s = server();
    if (!s.ok) return state.SkipWithError("the server did not start");
    ui::Scheduler scheduler;
    // Made outside the timed loop, so client setup is not measured. It refers to the scheduler,
    // which is therefore declared first.
    CurlHttpClient client(scheduler);
    size_t bytes = 0;
    for (auto _ : state) {
        std::optional<HttpResponse> out;
        // The request is taken by value, so moving it into post() leaves s.listing intact for the
        // next iteration. Without captures, the coroutine does not depend on the lambda object.
        auto task = [](HttpClient& c, HttpRequest r, std::optional<HttpResponse>& o) -> ui::Task {
            o = co_await c.post(std::move(r));
        };
        scheduler.start(scheduler.forever(), task(client, s.listing, out));
        // Frames as the headless driver's wait-requests runs them: between
        // two, the client sleeps until a transfer has something to do.
        double t = scheduler.now();
        while (!out) {
            scheduler.beginFrame(t += 0.001);
            scheduler.runDue();
            // No wait once the answer is there, or the last pass would add idle time to the
            // result.
            if (!out) client.wait(10);
        }
        bytes = out->body.size();
        if (!out->ok()) state.SkipWithError("no answer");
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ListingRoundTripAppClient)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ListingRoundTripBareCurl(benchmark::State& state) {
    ServerFixture& s = server();
    if (!s.ok) return state.SkipWithError("the server did not start");
    // One handle for all iterations lets libcurl reuse the connection.
    CURL* e = curl_easy_init();
    std::string body;
    // Encoded once, outside the timing, and kept alive because libcurl only holds its pointer.
    const std::string form = encodeForm(s.listing.form);
    curl_easy_setopt(e, CURLOPT_URL, s.listing.url.c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, form.c_str());
    curl_easy_setopt(e, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, +[](char* d, size_t sz, size_t n, void* u) {
        static_cast<std::string*>(u)->append(d, sz * n);
        return sz * n;
    });
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
    for (auto _ : state) {
        // Clearing normally keeps the capacity, so later answers need no new allocation.
        body.clear();
        if (curl_easy_perform(e) != CURLE_OK) state.SkipWithError("no answer");
    }
    state.counters["bytes"] = double(body.size());
    curl_easy_cleanup(e);
}
BENCHMARK(BM_ListingRoundTripBareCurl)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace


BENCHMARK_MAIN();
