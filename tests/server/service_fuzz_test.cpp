// The scripts' handling of outside input, without HTTP: random and mangled
// bodies always get a well-formed refusal and never change the store.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <random>

#include "server/share_service.h"
#include "server/sqlite_store.h"
#include "wire/check_key.h"
#include "wire/design_form.h"
#include "wire/protocol.h"

using namespace brastel;
using namespace brastel::server;

// One registered device and one valid upload form are the base. 3000 rounds then alternate random
// bytes with damaged copies of that upload, each sent to a script picked at random. Every answer
// must be a JSON object with an integer errorstatus and a string chkKey, and only the upload
// script may report success. The clock stands still throughout, so the upload interval never
// passes and the final listing may hold one design at most.
TEST(ServiceFuzz, MangledBodiesAreRefusedWithAFrame) {
    auto dir = std::filesystem::temp_directory_path() / ("brastel-fuzz-" + std::to_string(::getpid()));
    // Process numbers are reused, so a folder left by an earlier run may carry the same name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string error;
    auto store = SqliteStore::open((dir / "f.sqlite").string(), StoreLimits{}, &error);
    ASSERT_TRUE(store) << error;
    ShareService service(*store, ServiceSettings{"Kp4Vw9Rt2Xz7Lm3Q", "var.1", 64}, [] { return int64_t(1000); });

    RequestNote note;
    auto reg = nlohmann::json::parse(service.handle(protocol::kInitScript, "uuid=&osInfo=x&sendtime=1&OS=20", &note).text());
    std::string uuid = reg["uuid"];
    std::string time = "77";
    Form good = {{"uuid", uuid}, {"chkKey", getNetChkKey(time, uuid, "Kp4Vw9Rt2Xz7Lm3Q")}, {"sendtime", time}};
    appendUploadFields(good, saveItemInfo{});
    std::string valid = encodeForm(good);

    // The fixed seed gives the same bodies on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    const std::string_view scripts[] = {protocol::kListScript, protocol::kUploadScript, protocol::kGoodScript,
                                        protocol::kReportScript, protocol::kDownloadScript};
    for (int round = 0; round < 3000; ++round) {
        std::string body;
        if (round % 2 == 0) {
            // Random bytes, biased towards the form's own punctuation.
            size_t size = rng() % 200;
            const char alphabet[] = "=&%+uid0123456789abcdefjwXYZ\x01\xff";
            // The size of the array counts the closing null, which the minus one leaves out.
            for (size_t i = 0; i < size; ++i) body.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
        } else {
            // A valid upload with a few bytes flipped, dropped or repeated.
            body = valid;
            for (int edits = 1 + int(rng() % 4); edits > 0; --edits) {
                size_t at = rng() % body.size();
                switch (rng() % 3) {
                case 0: body[at] = char(rng() % 256); break;
                // Erasing past the end is cut to what is left, so a position near the end may
                // remove fewer bytes.
                case 1: body.erase(at, 1 + rng() % 20); break;
                default: body.insert(at, body.substr(at, rng() % 30)); break;
                }
                // An erase can take the whole body, and the next edit would then divide by zero
                // when it picks a position.
                if (body.empty()) body = "x";
            }
        }
        std::string_view script = scripts[rng() % std::size(scripts)];
        std::string answer = service.handle(script, body, &note).text();
        auto parsed = nlohmann::json::parse(answer, nullptr, false);
        ASSERT_TRUE(parsed.is_object()) << "script " << script << " answer " << answer;
        // Indexing a missing key adds a null, so an absent field fails the check here and does not
        // throw.
        ASSERT_TRUE(parsed["errorstatus"].is_number_integer()) << answer;
        ASSERT_TRUE(parsed["chkKey"].is_string()) << answer;
        if (parsed["errorstatus"] == 0) {
            // Only an upload that still reads as a whole design may pass.
            ASSERT_EQ(script, protocol::kUploadScript) << body;
        }
    }
    ListingPage page = store->listPage(protocol::ListMode::Newest, Device{1}, 0, 4);
    EXPECT_EQ(page.error, StoreError::None);
    EXPECT_LE(page.total, 1) << "the interval lets at most one mangled-but-valid upload through";
    store.reset();
    std::filesystem::remove_all(dir);
}
