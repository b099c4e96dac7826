// Writes the answer readers' seed corpus: a good registration, good data
// answers and listing pages of several sizes (four designs of 60 jewels the
// largest), each signed for the identity the fuzz target checks with.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/settings.h"
#include "wire/check_key.h"
#include "wire/design_form.h"

using namespace brastel;
using json = nlohmann::json;

namespace {

// The key is computed over t, which holds the same digits as sendtime, so the two must change
// together or the signature no longer matches the time sent.
json signedFrame() {
    const std::string t = "1700000123";
    return {{"errorstatus", 0},
            {"errorstatusSub", 0},
            {"sendtime", 1700000123},
            {"chkKey", getNetChkKey(t, "fuzz-device", AppSettings::defaults().DATA_CHKKEY)}};
}

json listing(int designs, int jewels) {
    json j = signedFrame();
    j["ttlSWCnt"] = 9;
    j["getswCnt"] = designs;
    const ListingKeys& keys = ListingKeys::get();
    for (int i = 0; i < designs; ++i) {
        // Ids start above the 32-bit range, so the LL suffix and a 64-bit value are needed.
        j[std::string(keys.infoNo(i))] = 5000000000LL + i;
        // Each field gets its own value, the early ones negative: field 0 is -50000, field 3 is
        // -47000.
        for (size_t f = 0; f < recordFields().size(); ++f) j[std::string(keys.field(i, f))] = int(f) * 1000 - 50000;
        j[std::string(keys.goodCnt(i))] = i;
        j[std::string(keys.chkGood(i))] = i % 2;
        j[std::string(keys.dlcnt(i))] = 3 * i;
        j[std::string(keys.jitemCnt(i))] = jewels;
        for (int k = 0; k < jewels; ++k)
            for (size_t f = 0; f < jewelFields().size(); ++f) j[std::string(keys.jewel(i, f, k))] = k * 100 + int(f);
    }
    return j;
}

// The reader goes out as a raw byte, not a digit, because the fuzz target takes it mod 7: the
// character '1' is 49 and would choose reader 0.
void write(const std::filesystem::path& dir, const std::string& name, char reader, const std::string& body) {
    std::ofstream(dir / name, std::ios::binary) << reader << body;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: net_answer_seeds DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    // This answer has no chkKey, as its reader is called without an identity or key.
    const json registration = {{"retstatus", 1}, {"errorstatus", 0}, {"isInitApp", 1},
                               {"versionChk", "var.1"}, {"uuid", "fuzz-device"}, {"accountID", 7}};
    write(dir, "registration", 0, registration.dump());
    // The five bodies are the same; only the leading byte differs, and the target subtracts 1 from
    // it to get the DataRequest.
    for (char kind = 1; kind <= 5; ++kind) write(dir, "data-" + std::to_string(int(kind)), kind, signedFrame().dump());
    write(dir, "listing-empty", 6, listing(0, 0).dump());
    write(dir, "listing-one", 6, listing(1, 2).dump());
    write(dir, "listing-full", 6, listing(4, 60).dump());
    return 0;
}
