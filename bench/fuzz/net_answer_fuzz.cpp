// Fuzz target for the readers of the server's answers: bytes in, a verdict
// out, never a crash, a hang or a read past the input. An accepted listing
// must hold what the app can show: at most four designs, each with 0..60
// jewels and zero entries past its count.
//
// Input layout: byte 0 chooses the reader (its value mod 7): 0 the
// registration, 1..5 the data answers (listing, upload, like, report,
// download count) without their payload, 6 the listing with its page; the
// rest is the answer's body. Answers are checked for the identity "fuzz-device"
// and the default shared key, which the seeds sign with.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/settings.h"
#include "net/net_answer.h"

using namespace brastel;

namespace {
void require(bool ok) {
    if (!ok) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const std::string key = AppSettings::defaults().DATA_CHKKEY;
    const HttpResponse r{HttpResponse::Outcome::Answered, 200,
                         std::string(reinterpret_cast<const char*>(data) + 1, size - 1), ""};
    const int reader = data[0] % 7;
    if (reader == 0) {
        const net::RegistrationAnswer a = net::readRegistrationAnswer(r);
        require(a.arrived == !r.body.empty());
        require(a.result.retStatus != 1 || a.result.retCode != 0 || (a.versionChk && a.accountID));
    } else if (reader <= 5) {
        const net::DataAnswer a = net::readDataAnswer(r, "fuzz-device", key, net::DataRequest(reader - 1));
        require(a.result.retStatus == 1 || a.result.retStatus == -1);
    } else {
        net::ListingPage page;
        const net::NetResult res = net::readListingAnswer(r, "fuzz-device", key, &page);
        require(page.designs.size() <= 4);
        if (res.retStatus == -1) require(page.designs.empty());
        require(page.designs.size() == size_t(page.getswCnt) || page.designs.empty());
        for (const saveItemInfo& d : page.designs) {
            require(d.jitemCnt >= 0 && d.jitemCnt <= kRecordJewelCount);
            for (int j = d.jitemCnt; j < kRecordJewelCount; ++j) require((*d.structJewelArr)[size_t(j)] == saveJewelInfo{});
        }
    }
    return 0;
}
