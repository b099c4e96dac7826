// The store's cost of one listing page at several depths and in every mode,
// on a database seeded by brastel-seed (BRASTEL_BENCH_DB, default
// /tmp/brastel-bench/server.sqlite). Compare with the wrk figures of
// run-listing-bench.sh to see how much of a request is the database.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "server/listing_render.h"
#include "server/share_service.h"
#include "server/sqlite_store.h"
#include "wire/check_key.h"

using namespace brastel;
using namespace brastel::server;

namespace {

SqliteStore* store() {
    static std::unique_ptr<SqliteStore> s = [] {
        const char* path = std::getenv("BRASTEL_BENCH_DB");
        std::string error;
        auto opened = SqliteStore::open(path ? path : "/tmp/brastel-bench/server.sqlite", StoreLimits{}, &error);
        if (!opened) std::fprintf(stderr, "bench_listing: %s\n", error.c_str());
        return opened;
    }();
    return s.get();
}

void BM_ListPage(benchmark::State& state) {
    auto mode = protocol::ListMode(state.range(0));
    int64_t page = state.range(1);
    if (!store()) {
        state.SkipWithError("no database; run brastel-seed first");
        return;
    }
    Device viewer{1};
    for (auto _ : state) {
        ListingPage result = store()->listPage(mode, viewer, (page - 1) * 4, 4);
        benchmark::DoNotOptimize(result.designs.data());
    }
}

// One whole listing request through the scripts (form in, JSON out), without
// HTTP: with the page cache, and with it off so every request reads SQLite.
void BM_ServiceListing(benchmark::State& state) {
    if (!store()) {
        state.SkipWithError("no database; run brastel-seed first");
        return;
    }
    ServiceSettings settings{"Kp4Vw9Rt2Xz7Lm3Q", "var.1", size_t(state.range(1))};
    ShareService service(*store(), settings, [] { return int64_t(1700000000); });
    RequestNote note;
    std::string reg = service.handle(protocol::kInitScript, "uuid=&osInfo=bench&sendtime=1&OS=20", &note).text();
    size_t at = reg.find("\"uuid\":\"") + 8;
    std::string uuid = reg.substr(at, 32);
    std::string body = "uuid=" + uuid + "&chkKey=" + getNetChkKey("123", uuid, settings.chkKey) +
                       "&sendtime=123&PAGEITEMCNT=4&pageCnt=" + std::to_string(state.range(0)) + "&selectMode=1";
    size_t bytes = 0;
    for (auto _ : state) {
        // The pieces as the front writes them: cached text is not joined.
        Answer answer = service.handle(protocol::kListScript, body, &note);
        bytes = answer.size();
        benchmark::DoNotOptimize(answer.pieces().data());
    }
    state.counters["answer_bytes"] = double(bytes);
}

// A device of the seeded database, registered once.
const std::string& benchUuid() {
    static const std::string uuid = [] {
        ShareService service(*store(), ServiceSettings{"Kp4Vw9Rt2Xz7Lm3Q", "var.1", 0}, [] { return int64_t(1); });
        RequestNote note;
        std::string reg = service.handle(protocol::kInitScript, "uuid=&osInfo=bench&sendtime=1&OS=20", &note).text();
        return reg.substr(reg.find("\"uuid\":\"") + 8, 32);
    }();
    return uuid;
}

// The one read of a listing without a page cache: device, page and likes.
void BM_ReadListing(benchmark::State& state) {
    if (!store()) {
        state.SkipWithError("no database; run brastel-seed first");
        return;
    }
    ListingRead read;
    for (auto _ : state) {
        store()->readListing(benchUuid(), protocol::ListMode::Newest, (state.range(0) - 1) * 4, 4, &read);
        benchmark::DoNotOptimize(read.designs.data());
    }
}

// Writing that read's four designs from their stored bytes.
void BM_RenderListing(benchmark::State& state) {
    if (!store()) {
        state.SkipWithError("no database; run brastel-seed first");
        return;
    }
    ListingRead read;
    store()->readListing(benchUuid(), protocol::ListMode::Newest, (state.range(0) - 1) * 4, 4, &read);
    const ListingRender& render = ListingRender::get();
    size_t most = 0;
    for (const ListedDesign& d : read.designs) most += render.maxDesignSize(d.jitemCnt);
    std::string text(most, '\0');
    size_t bytes = 0;
    for (auto _ : state) {
        char* out = text.data();
        for (size_t i = 0; i < read.designs.size(); ++i) {
            out = render.writeDesign(out, int(i), read.designs[i], read.fields(read.designs[i]), read.jewels(read.designs[i]));
        }
        bytes = size_t(out - text.data());
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = double(bytes);
}

} // namespace

BENCHMARK(BM_ReadListing)->Arg(1)->Arg(25000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderListing)->Arg(1)->Arg(25000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServiceListing)->ArgsProduct({{1, 25000}, {1024, 0}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListPage)->ArgsProduct({{1, 2, 3}, {1, 25000, 125000, 250000}})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
