// What a durable upload costs on this disk. The floor: a plain SQLite loop
// that inserts one 60-jewel design per transaction (write-ahead log,
// synchronous = FULL, so every commit waits for its sync), against the
// store's uploads from 64 threads at once through its one writer, which
// commits them in groups. Files live in BRASTEL_BENCH_DIR (default
// /tmp/brastel-bench), so both run on the disk the server uses.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "server/design_blob.h"
#include "server/share_service.h"
#include "server/sqlite_store.h"
#include "wire/check_key.h"
#include "wire/design_form.h"
#include "wire/form.h"

#include "upload_design.h"

using namespace brastel;
using namespace brastel::server;

namespace {

std::filesystem::path benchDir() {
    const char* dir = std::getenv("BRASTEL_BENCH_DIR");
    std::filesystem::path path = dir ? dir : "/tmp/brastel-bench";
    std::filesystem::create_directories(path);
    return path;
}

saveItemInfo fullDesign() {
    saveItemInfo d;
    int n = 0;
    for (const RecordField& f : recordFields()) d.*f.member = 1000 + n++;
    auto jewels = std::make_shared<JewelArray>();
    for (int j = 0; j < kRecordJewelCount; ++j) (*jewels)[size_t(j)].itemID = 100000 + j;
    d.jitemCnt = kRecordJewelCount;
    d.structJewelArr = jewels;
    return d;
}

// A 60-jewel upload as the app sends it: the frame, then every design field
// in appendUploadFields' order, with values of the lengths designs have.
Form uploadForm() {
    saveItemInfo d = uploadBenchDesign(kRecordJewelCount);
    std::string uuid(32, 'a');
    Form form = {{"uuid", uuid},
                 {"chkKey", getNetChkKey("1700000000", uuid, "Kp4Vw9Rt2Xz7Lm3Q")},
                 {"sendtime", "1700000000"}};
    appendUploadFields(form, d);
    return form;
}

// Reading that form into a design, the upload's own CPU before the store:
// range(0) 0 in the app's order, 1 with the fields in reverse (every field
// found by name instead of by its place).
void BM_ReadUploadForm(benchmark::State& state) {
    Form form = uploadForm();
    if (state.range(0) == 1) std::reverse(form.begin(), form.end());
    const std::string body = encodeForm(form);
    for (auto _ : state) {
        FormReader reader;
        if (reader.parse(body, &uploadFormSchema()) != FormError::None) state.SkipWithError("form refused");
        DesignFormResult result = readUploadedDesign(reader);
        if (result.error != DesignFormError::None) state.SkipWithError("design refused");
        benchmark::DoNotOptimize(result.design.jitemCnt);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

void removeDb(const std::filesystem::path& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

void BM_PlainInsertPerCommit(benchmark::State& state) {
    auto path = benchDir() / "insert-loop.sqlite";
    removeDb(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; CREATE TABLE design (info_no INTEGER "
                 "PRIMARY KEY AUTOINCREMENT, account_id INTEGER, uploaded INTEGER, fields BLOB, jewels BLOB)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO design (account_id, uploaded, fields, jewels) VALUES (1, ?1, ?2, ?3)", -1,
                       &insert, nullptr);
    saveItemInfo design = fullDesign();
    auto fields = encodeFields(design);
    auto jewels = encodeJewels(design);
    int64_t n = 0;
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(insert, 1, ++n);
        sqlite3_bind_blob(insert, 2, fields.data(), int(fields.size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 3, jewels.data(), int(jewels.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_reset(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations());
    sqlite3_finalize(insert);
    sqlite3_close(db);
    removeDb(path);
}

// One store for all threads of a run, made by the first.
std::unique_ptr<SqliteStore> g_store;
std::vector<Device> g_devices;

void BM_StoreUploadsFromManyThreads(benchmark::State& state) {
    auto path = benchDir() / "store-uploads.sqlite";
    if (state.thread_index() == 0) {
        removeDb(path);
        std::string error;
        StoreLimits limits{0, 3, {0, 0, 0, 0}};
        g_store = SqliteStore::open(path.string(), limits, &error);
        g_devices.clear();
        for (int i = 0; g_store && i < state.threads(); ++i) {
            StoreError e;
            g_devices.push_back(g_store->addDevice("bench" + std::to_string(i), "b", "20", "", 0, &e).value());
        }
    }
    saveItemInfo design = fullDesign();
    for (auto _ : state) {
        UploadResult r = g_store->addDesign(g_devices[size_t(state.thread_index())], design, "", 1);
        if (r.error != StoreError::None) state.SkipWithError("upload refused");
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        g_store.reset();
        removeDb(path);
    }
}

// Listing page 1 through the scripts (form in, JSON out, page cache on) from
// 64 threads, with a share of 60-jewel uploads (range(1) per cent) mixed in:
// what the store and the caches allow the mix without any HTTP front. A
// database of range(0) designs, made by the first thread.
std::unique_ptr<ShareService> g_service;
std::string g_listBody, g_uploadBody;

void BM_ServiceMix(benchmark::State& state) {
    auto path = benchDir() / "service-mix.sqlite";
    if (state.thread_index() == 0) {
        removeDb(path);
        std::string error;
        g_store = SqliteStore::open(path.string(), StoreLimits{0, 3, {0, 0, 0, 0}, 2}, &error);
        g_service = std::make_unique<ShareService>(*g_store, ServiceSettings{"Kp4Vw9Rt2Xz7Lm3Q", "var.1", 1024},
                                                   [] { return int64_t(1700000000); });
        RequestNote note;
        std::string reg = g_service->handle(protocol::kInitScript, "uuid=&osInfo=b&sendtime=1&OS=20", &note).text();
        int64_t made = 0;
        const int64_t imported = g_store->importDesigns(
            [&](SqliteStore::ImportRow& row) {
                if (made == state.range(0)) return false;
                row = {};
                row.accountId = 1; // the device just registered
                row.uploaded = ++made;
                row.design.goodCnt = int32_t(made % 13 == 0 ? made % 50 : 0);
                return true;
            },
            &error);
        if (imported < 0) state.SkipWithError(error.c_str());
        std::string uuid = reg.substr(reg.find("\"uuid\":\"") + 8, 32);
        Form frame = {{"uuid", uuid}, {"chkKey", getNetChkKey("5", uuid, "Kp4Vw9Rt2Xz7Lm3Q")}, {"sendtime", "5"}};
        Form listing = frame, upload = frame;
        listing.insert(listing.end(), {{"PAGEITEMCNT", "4"}, {"pageCnt", "1"}, {"selectMode", "2"}});
        appendUploadFields(upload, fullDesign());
        g_listBody = encodeForm(listing);
        g_uploadBody = encodeForm(upload);
    }
    const int uploadEvery = state.range(1) > 0 ? int(100 / state.range(1)) : 0;
    int n = state.thread_index();
    for (auto _ : state) {
        RequestNote note;
        bool up = uploadEvery > 0 && ++n % uploadEvery == 0;
        Answer answer = up ? g_service->handle(protocol::kUploadScript, g_uploadBody, &note)
                           : g_service->handle(protocol::kListScript, g_listBody, &note);
        if (note.error != ServerError::None) state.SkipWithError("refused");
        benchmark::DoNotOptimize(answer.pieces().data());
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        g_service.reset();
        g_store.reset();
        removeDb(path);
    }
}

} // namespace

BENCHMARK(BM_ReadUploadForm)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServiceMix)->Args({100000, 0})->Args({100000, 10})->Threads(64)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK(BM_PlainInsertPerCommit)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK(BM_StoreUploadsFromManyThreads)->Threads(64)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK_MAIN();
