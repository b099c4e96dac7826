// When the database fails, every script says so: a framed refusal with the
// "database unavailable" code, never a success with nothing behind it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/share_service.h"
#include "wire/check_key.h"
#include "wire/design_form.h"
#include "wire/protocol.h"

using namespace brastel;
using namespace brastel::server;

namespace {

// Knows one device; every other operation fails as a broken disk would.
class FailingStore final : public DesignStore {
public:
    // Keeps two failures apart: a uuid it does not know is NotFound, while a lookup that cannot be
    // made is Unavailable, even for the known uuid.
    std::optional<Device> findDevice(std::string_view uuid, StoreError* error) override {
        if (uuid == kUuid && !failLookups) {
            *error = StoreError::None;
            return Device{7};
        }
        *error = failLookups ? StoreError::Unavailable : StoreError::NotFound;
        return std::nullopt;
    }
    std::optional<Device> addDevice(std::string_view, std::string_view, std::string_view, std::string_view, int64_t,
                                    StoreError* error) override {
        *error = StoreError::Unavailable;
        return std::nullopt;
    }
    UploadResult addDesign(const Device&, const saveItemInfo&, std::string_view, int64_t) override {
        return failedWith<UploadResult>(StoreError::Unavailable);
    }
    ListingPage listPage(protocol::ListMode, const Device&, int64_t, int) override {
        return {StoreError::Unavailable, 0, {}};
    }
    void readListing(std::string_view, protocol::ListMode, int64_t, int, ListingRead* out) override {
        // The caller hands in the object, so whatever it held before is dropped and no old rows
        // can pass for a result.
        out->clear();
        out->error = StoreError::Unavailable;
    }
    ReactionResult like(const Device&, int64_t, std::string_view, int64_t) override { return failedWith<ReactionResult>(StoreError::Unavailable); }
    ReactionResult download(const Device&, int64_t, int64_t) override { return failedWith<ReactionResult>(StoreError::Unavailable); }
    ReactionResult report(const Device&, int64_t, std::string_view, int64_t) override {
        return failedWith<ReactionResult>(StoreError::Unavailable);
    }
    // There is no error argument here, so nullopt is the failure itself. An empty vector would
    // read as a device that likes nothing.
    std::optional<std::vector<int64_t>> likedAmong(const Device&, std::span<const int64_t>) override { return std::nullopt; }
    std::optional<std::vector<int64_t>> likesOf(const Device&) override { return std::nullopt; }
    std::optional<std::vector<HiddenDesign>> moderationQueue() override { return std::nullopt; }
    StoreError restore(int64_t) override { return StoreError::Unavailable; }
    StoreError remove(int64_t) override { return StoreError::Unavailable; }

    static constexpr const char* kUuid = "0123456789abcdef0123456789abcdef";
    // Chooses where the failure strikes: false lets the device be found and fails the operation
    // after it, true fails the lookup already.
    bool failLookups = false;
};

} // namespace

TEST(ServiceFailure, EveryScriptReportsTheDatabaseFailure) {
    FailingStore store;
    ShareService service(store, ServiceSettings{"Kp4Vw9Rt2Xz7Lm3Q", "var.1", 16}, [] { return int64_t(5); });
    std::string uuid = FailingStore::kUuid;
    // The check key is worked out from the same sendtime, uuid and settings key that the service
    // is given. Change one of them and the key must be made again, or the request could be refused
    // before it reaches the store.
    Form frame = {{"uuid", uuid}, {"chkKey", getNetChkKey("9", uuid, "Kp4Vw9Rt2Xz7Lm3Q")}, {"sendtime", "9"}};
    // Each form starts as a copy of the finished frame and then gains the fields of its own
    // script.
    Form listing = frame, upload = frame, react = frame;
    listing.insert(listing.end(), {{"PAGEITEMCNT", "4"}, {"pageCnt", "1"}, {"selectMode", "2"}});
    appendUploadFields(upload, saveItemInfo{});
    // Any number would do, as the store fails without looking at it.
    react.push_back({"infoNo", "3"});
    struct Case {
        std::string_view script;
        // A reference, since three scripts share the react form; the forms must outlive the table.
        const Form& form;
    } cases[] = {
        {protocol::kListScript, listing},   {protocol::kUploadScript, upload},   {protocol::kGoodScript, react},
        {protocol::kReportScript, react},   {protocol::kDownloadScript, react},
    };
    // The first pass fails in each script's own operation, the second in the device lookup before
    // it. Both must give the same code, so a failed lookup is not mistaken for an unknown device.
    for (bool failLookups : {false, true}) {
        store.failLookups = failLookups;
        for (const Case& c : cases) {
            RequestNote note;
            auto answer = nlohmann::json::parse(service.handle(c.script, encodeForm(c.form), &note).text());
            EXPECT_EQ(answer["errorstatus"], 1) << c.script;
            EXPECT_EQ(answer["errorstatusSub"], int(ServerError::Unavailable)) << c.script;
            // Worked out from the sendtime in the answer, not the "9" that was sent, so a refusal
            // has to carry a valid key of its own. The number is turned back into text because the
            // key is made from strings.
            EXPECT_EQ(answer["chkKey"], getNetChkKey(std::to_string(answer["sendtime"].get<int64_t>()), uuid,
                                                      "Kp4Vw9Rt2Xz7Lm3Q"))
                << c.script;
        }
    }
    // Registration stands apart from the table because its request carries no check key and its
    // answer reports through retstatus. Lookups are still failing here, left so by the last pass
    // of the loop.
    RequestNote note;
    auto reg = nlohmann::json::parse(service.handle(protocol::kInitScript, "uuid=&osInfo=&sendtime=1&OS=20", &note).text());
    EXPECT_EQ(reg["retstatus"], -1);
    EXPECT_EQ(reg["uuid"], "") << "no identity is handed out that was not stored";
}
