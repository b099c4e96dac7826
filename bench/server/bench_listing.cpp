// The store's cost of one listing page at several depths and in every mode,
// on a database seeded by brastel-seed (BRASTEL_BENCH_DB, default
// /tmp/brastel-bench/server.sqlite). Compare with the wrk figures of
// run-listing-bench.sh to see how much of a request is the database.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "server/sqlite_store.h"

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

} // namespace

BENCHMARK(BM_ListPage)->ArgsProduct({{1, 2, 3}, {1, 25000, 125000, 250000}})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
