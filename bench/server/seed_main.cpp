// brastel-seed: fills a brastel-server database with designs for load tests.
// One transaction and one prepared statement; the ranking is built once at
// the end.
//
//   brastel-seed --db PATH [--count 1000000] [--devices 1000] [--max-jewels 8]
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "server/share_service.h"
#include "server/sqlite_store.h"
#include "wire/fixed_point.h"
#include "wire/form.h"

using namespace brastel;
using namespace brastel::server;

// Checks the whole command line before the database is opened, then works in two stages. Devices
// are registered first and their account ids collected, because each design needs an owner. After
// that importDesigns pulls rows from a callback, which makes up one random design per call until
// the requested count is reached. A bad command line exits with 2, a failing store with 1.
int main(int argc, char** argv) {
    std::string db;
    long long count = 1000000, devices = 1000, maxJewels = 8;
    // Writes to out only when the text parses, so a rejected value leaves the default untouched
    // and the caller reports it.
    auto number = [](const char* text, long long* out) {
        auto value = parseInt64(text);
        if (value) *out = *value;
        return value.has_value();
    };
    // Arguments are read in pairs, flag then value. A last flag without its partner stops the
    // program before anything is written.
    for (int i = 1; i < argc; i += 2) {
        std::string flag = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "brastel-seed: %s needs a value\n", flag.c_str());
            return 2;
        }
        bool ok = true;
        if (flag == "--db") db = argv[i + 1];
        else if (flag == "--count") ok = number(argv[i + 1], &count);
        else if (flag == "--devices") ok = number(argv[i + 1], &devices);
        else if (flag == "--max-jewels") ok = number(argv[i + 1], &maxJewels);
        else {
            std::fprintf(stderr, "brastel-seed: unknown flag %s\n", flag.c_str());
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "brastel-seed: %s takes a whole number, not %s\n", flag.c_str(), argv[i + 1]);
            return 2;
        }
    }
    // At least one device is required because owners are drawn modulo the account count. The jewel
    // limit keeps the index into the jewel array in range. A count of 0 is allowed and adds only
    // devices.
    if (db.empty() || count < 0 || devices < 1 || maxJewels < 0 || maxJewels > kRecordJewelCount) {
        std::fprintf(stderr, "usage: brastel-seed --db PATH [--count N] [--devices N] [--max-jewels 0..60]\n");
        return 2;
    }

    std::string error;
    auto store = SqliteStore::open(db, StoreLimits{}, &error);
    if (!store) {
        std::fprintf(stderr, "brastel-seed: %s\n", error.c_str());
        return 1;
    }
    std::vector<int64_t> accounts;
    for (long long d = 0; d < devices; ++d) {
        StoreError e;
        std::string uuid = ShareService::newIdentity();
        auto device = store->addDevice(uuid, "seed", "20", "", 0, &e);
        if (!device) {
            std::fprintf(stderr, "brastel-seed: cannot add a device: %s\n", std::string(to_string(e)).c_str());
            return 1;
        }
        accounts.push_back(device->accountId);
    }

    // The constant seed gives the same design values on each run with the same options; the uuids
    // do not come from this generator. Adding or moving a draw changes every value after it.
    std::mt19937_64 rng(20261223);
    auto fixed = [&](float lo, float hi) {
        // The fraction runs from 0 to 0.99999 in 100000 steps. For -1.5 to 1.5, a draw of 50000
        // gives 0.
        return toFixed(lo + (hi - lo) * float(rng() % 100000) / 100000.0f);
    };
    long long made = 0;
    int64_t start = 1700000000;
    int64_t stored = store->importDesigns(
        [&](SqliteStore::ImportRow& row) {
            // Returning false ends the import. Testing before counting makes a count of 0 store
            // nothing.
            if (made == count) return false;
            ++made;
            row = {};
            row.accountId = accounts[size_t(rng() % accounts.size())];
            // Upload times rise by 30 per design: the first gets 1700000030, the millionth
            // 1730000000.
            row.uploaded = start + made * 30;
            saveItemInfo& d = row.design;
            for (const RecordField& f : recordFields()) {
                // Whole-number fields become multiples of 100 from 10100 to 15000.
                d.*f.member = f.kind == FieldKind::Int ? int32_t(rng() % 50 + 1) * 100 + 10000 : fixed(-1.5f, 1.5f);
            }
            // The added 1 makes maxJewels itself reachable, so the default gives 0 to 8 jewels.
            int jewels = maxJewels ? int(rng() % uint64_t(maxJewels + 1)) : 0;
            auto array = std::make_shared<JewelArray>();
            for (int j = 0; j < jewels; ++j) {
                for (const JewelField& f : jewelFields()) {
                    (*array)[size_t(j)].*f.member = f.kind == FieldKind::Int ? int32_t(rng() % 40 + 100000)
                                                                            : fixed(-700.0f, 700.0f);
                }
            }
            d.jitemCnt = jewels;
            d.structJewelArr = array;
            // Most designs are never liked or loaded; a few are popular.
            d.goodCnt = rng() % 5 == 0 ? int32_t(rng() % 200) : 0;
            d.dlcnt = rng() % 4 == 0 ? int32_t(rng() % 500) : 0;
            if (made % 100000 == 0) std::fprintf(stderr, "brastel-seed: %lld designs\n", made);
            return true;
        },
        &error);
    // Only a negative result means failure, since 0 is a valid total.
    if (stored < 0) {
        std::fprintf(stderr, "brastel-seed: %s\n", error.c_str());
        return 1;
    }
    std::printf("brastel-seed: stored %lld designs from %lld devices in %s\n", static_cast<long long>(stored), devices,
                db.c_str());
    return 0;
}
