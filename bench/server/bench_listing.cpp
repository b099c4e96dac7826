// The store's cost of one listing page at several depths and in every mode,
// on a database seeded by brastel-seed (BRASTEL_BENCH_DB, default
// /tmp/brastel-bench/server.sqlite). Compare with the wrk figures of
// run-listing-bench.sh to see how much of a request is the database.
#include <benchmark/benchmark.h>

#include <cstdlib>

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

} // namespace

BENCHMARK(BM_ServiceListing)->ArgsProduct({{1, 25000}, {1024, 0}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListPage)->ArgsProduct({{1, 2, 3}, {1, 25000, 125000, 250000}})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
