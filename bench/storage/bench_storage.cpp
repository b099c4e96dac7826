// The full local store (90 designs x 60 jewels, about 90,000 keys) saved and
// loaded through util_SaveData, next to the physical limits of the same work:
//   rewrite limit: memcpy of the bytes + MD5 + one atomic replace of them;
//   load limit:    read of the file + MD5 + a bare simdjson parse.
// Both the store and its limits must stay inside one 60 Hz frame (16.7 ms)
// and the store within 1.5x its limit; so must a backup of the full store and
// its restore into an empty one, on two cores (taskset -c 0,1).
//
//   bench_storage [--data-dir DIR] --benchmark_repetitions=12
//                 --benchmark_enable_random_interleaving=true
// (interleaving the repetitions puts the store and its limits under the same
// disk load, which on a shared machine varies more than anything measured).
// DIR (default: a fresh folder under the system temp dir) should be on the
// disk the app's data lives on, since fsync dominates the writes.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "core/settings.h"
#include "platform/md5.h"
#include "platform/services.h"
#include "storage/design_file.h"
#include "storage/record_check.h"
#include "storage/save_data.h"
#include "storage/save_file_check.h"
#include "storage/save_file_reader.h"
#include "storage/save_file_writer.h"

using namespace brastel;
namespace fs = std::filesystem;

namespace {

fs::path g_dir;

// A design with values of realistic width (colours 0..100000, positions in
// the hundreds of thousands and negative) and 60 jewels.
saveItemInfo fullDesign(int seed) {
    saveItemInfo rec;
    int32_t v = seed * 7919;
    for (const RecordField& f : recordFields()) {
        v = v * 1103515245 + 12345;
        rec.*f.member = f.kind == FieldKind::Int ? 10000 + (v >> 20 & 0xFFFF) : (v >> 8) % 70000000;
    }
    auto jewels = std::make_shared<JewelArray>();
    for (auto& j : *jewels) {
        for (const JewelField& f : jewelFields()) {
            v = v * 1103515245 + 12345;
            j.*f.member = f.kind == FieldKind::Int ? 100000 + (v >> 24 & 0x3F) : (v >> 8) % 70000000;
        }
    }
    rec.jitemCnt = kRecordJewelCount;
    rec.structJewelArr = jewels;
    // Into the editors' range, as every loaded record is (catalogue parts,
    // colour types, limits); the widths stay realistic.
    checkRecord(rec);
    return rec;
}

std::vector<saveItemInfo> fullStore() {
    std::vector<saveItemInfo> list;
    for (int i = 0; i < util_SaveData::MAXSaveCnt; ++i) list.push_back(fullDesign(i));
    return list;
}

// A data directory holding a saved full store, installed as the services.
struct StoreFixture {
    StoreFixture() : services(g_dir / "store") {
        appSettings() = AppSettings::defaults();
        util_SaveData::forgetFileState();
        util_SaveData::g_saveItemInfoArr.clear();
        if (!util_SaveData::initData()) throw std::runtime_error("cannot create the store");
        util_SaveData::g_saveItemInfoArr = fullStore();
        if (!util_SaveData::saveData()) throw std::runtime_error("cannot write the store");
    }
    ~StoreFixture() { util_SaveData::forgetFileState(); }
    ScopedServices services;
};

void BM_StoreSave(benchmark::State& state) {
    StoreFixture fx;
    for (auto _ : state) {
        if (!util_SaveData::saveData()) state.SkipWithError("saveData failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(g_dir / "store" / "FILENAME_SAVEDATA")));
}

void BM_RewriteLimit(benchmark::State& state) {
    const std::string text = writeSaveFileText(fullStore(), 1700000000);
    std::string copy(text.size(), '\0');
    const fs::path target = g_dir / "limit-rewrite";
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
        std::string check = md5Hex(copy);
        benchmark::DoNotOptimize(check);
        if (!writeFileAtomic(target, copy)) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_StoreLoad(benchmark::State& state) {
    StoreFixture fx;
    for (auto _ : state) {
        if (!util_SaveData::loadData() || util_SaveData::g_saveItemInfoArr.size() != 90) {
            state.SkipWithError("loadData failed");
        }
    }
}

void BM_LoadLimit(benchmark::State& state) {
    const fs::path dir = g_dir / "limit-load";
    fs::create_directories(dir);
    DataDir data(dir);
    if (!data.writeText("FILENAME_SAVEDATA", writeSaveFileText(fullStore(), 1700000000))) {
        state.SkipWithError("cannot write the store to read");
        return;
    }
    simdjson::dom::parser parser;
    for (auto _ : state) {
        auto text = data.readText("FILENAME_SAVEDATA", kMaxSaveFileBytes);
        std::string check = md5Hex(*text);
        benchmark::DoNotOptimize(check);
        simdjson::padded_string padded(*text);
        simdjson::dom::element doc;
        if (parser.parse(padded).get(doc)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc);
    }
}

// Every saved design of a full store written to one backup file.
void BM_Backup(benchmark::State& state) {
    StoreFixture fx;
    const fs::path path = g_dir / "backup.brastel";
    for (auto _ : state) {
        if (util_SaveData::backup(path) != DesignFileError::None) state.SkipWithError("backup failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(path)));
}

// A full backup read, checked and added to an empty store, which is then
// written: the whole of "Restore from backup".
void BM_Restore(benchmark::State& state) {
    StoreFixture fx;
    const fs::path path = g_dir / "restore.brastel";
    if (util_SaveData::backup(path) != DesignFileError::None) state.SkipWithError("backup failed");
    for (auto _ : state) {
        state.PauseTiming();
        util_SaveData::g_saveItemInfoArr.clear();
        state.ResumeTiming();
        const util_SaveData::RestoreResult r = util_SaveData::restore(path);
        if (r.error != DesignFileError::None || r.added.added != util_SaveData::MAXSaveCnt) {
            state.SkipWithError("restore failed");
        }
    }
}

// Reading and checking a full backup alone, without writing the store.
void BM_ReadBackup(benchmark::State& state) {
    StoreFixture fx;
    const fs::path path = g_dir / "read.brastel";
    if (util_SaveData::backup(path) != DesignFileError::None) state.SkipWithError("backup failed");
    for (auto _ : state) {
        const DesignFileContent c = readDesignFile(path, DesignFileKind::Backup);
        if (!c.ok()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(c);
    }
}

// The parts, for seeing where the time goes.
void BM_WriteText(benchmark::State& state) {
    const auto list = fullStore();
    for (auto _ : state) benchmark::DoNotOptimize(writeSaveFileText(list, 1700000000));
}

void BM_ParseText(benchmark::State& state) {
    const std::string text = writeSaveFileText(fullStore(), 1700000000);
    for (auto _ : state) {
        SaveFileContent c = parseSaveFileText(text);
        if (!c.ok()) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(c);
    }
}

void BM_Check(benchmark::State& state) {
    const std::string text = writeSaveFileText(fullStore(), 1700000000);
    for (auto _ : state) benchmark::DoNotOptimize(saveFileCheck(appSettings().SAVE_HASH, 1700000000, text));
}

// The check every loaded record passes, over a full store that is in range
// (the common case: nothing to change, every field looked at).
void BM_RecordCheck(benchmark::State& state) {
    std::vector<saveItemInfo> store = fullStore();
    for (auto _ : state) benchmark::DoNotOptimize(checkRecords(store, "the bench"));
}

void BM_AtomicWrite(benchmark::State& state) {
    const std::string text = state.range(0) ? writeSaveFileText(fullStore(), 1700000000) : std::string(32, 'a');
    const fs::path target = g_dir / "atomic-write";
    for (auto _ : state) {
        if (!writeFileAtomic(target, text)) state.SkipWithError("write failed");
    }
}

void BM_KeepPrevious(benchmark::State& state) {
    const fs::path dir = g_dir / "keep-previous";
    fs::create_directories(dir);
    DataDir data(dir);
    if (!data.writeText("a", writeSaveFileText(fullStore(), 1700000000))) {
        state.SkipWithError("cannot write the store to copy");
        return;
    }
    for (auto _ : state) {
        if (!data.copyFile("a", "b", kMaxSaveFileBytes)) state.SkipWithError("copy failed");
    }
}

BENCHMARK(BM_StoreSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RewriteLimit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadLimit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBackup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtomicWrite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeepPrevious)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bool own = true;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "--data-dir") {
            g_dir = argv[i + 1];
            own = false;
        }
    }
    if (own) g_dir = fs::temp_directory_path() / ("bench_storage." + std::to_string(::getpid()));
    fs::remove_all(g_dir / "store");
    fs::create_directories(g_dir);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (own) fs::remove_all(g_dir);
    return 0;
}
