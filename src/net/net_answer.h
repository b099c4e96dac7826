// Reading the server's answers by the protocol's rules: the body must be a
// JSON object whose numbers are integers (no fraction, no exponent), read as
// signed 64-bit values; a value bound for a 32-bit field must fit it, or the
// answer is malformed. Pure functions of the answer, so they are tested and
// fuzzed without a network.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/http_client.h"
#include "wire/save_item_info.h"

namespace brastel::net {

// What every request hands its completion handler.
struct NetResult {
    int64_t retStatus = 1;
    int32_t retCode = 0;
    bool operator==(const NetResult&) const = default;
};

// One answer's JSON object, with typed reads that tell a missing key from a
// value of the wrong type.
class AnswerObject {
public:
    enum class Read { Ok, Missing, Malformed };

    // Nothing when the body is not a JSON object.
    static std::optional<AnswerObject> parse(std::string_view body);

    Read int64(std::string_view key, int64_t* out) const;
    Read int32(std::string_view key, int32_t* out) const;
    Read string(std::string_view key, std::string* out) const;
    // The integer under `key`, or nothing when it is missing or not an integer.
    std::optional<int64_t> integer(std::string_view key) const;

private:
    explicit AnswerObject(nlohmann::json j) : m_json(std::move(j)) {}
    const nlohmann::json* find(std::string_view key) const;
    nlohmann::json m_json;
};

// Whether an answer came at all: a transport failure and an empty body are
// the same to every request (code 20000, nothing read).
bool answerArrived(const HttpResponse& r);

// ---- Registration ("app_init.php")

struct RegistrationAnswer {
    NetResult result;
    bool arrived = false;    // a non-empty body came back
    int32_t isInitApp = 0;   // the received init flag
    std::string uuid;        // the received identity
    std::optional<std::string> versionChk;
    std::optional<int32_t> accountID;
};
// Steps 3 to 6 of the registration: the status, the code and the four keys.
RegistrationAnswer readRegistrationAnswer(const HttpResponse& r);

// ---- Data scripts (listing, upload, like, report, download count)

enum class DataRequest { Listing, Upload, Like, Report, DownloadCount };

struct DataAnswer {
    NetResult result;
    std::optional<AnswerObject> object; // the parsed answer, when it was one
};
// The checks every data answer passes: "errorstatus", "errorstatusSub",
// "sendtime" and the check key for `uuid` and the shared `key`; then the
// per-request rule (every request but the upload fails unless the status is 1).
DataAnswer readDataAnswer(const HttpResponse& r, std::string_view uuid, std::string_view key, DataRequest kind);

struct ListingPage {
    int32_t ttlSWCnt = 0;
    int32_t getswCnt = 0;
    std::vector<saveItemInfo> designs; // getswCnt long
};
// A listing answer with its page: read when the status is 1; a missing key,
// a value that is not an integer or out of its field's range, a "getswCnt"
// outside 0..4 or a "jitemCnt" outside 0..60 make the answer malformed
// (status -1, code 20000) and leave `page` empty.
NetResult readListingAnswer(const HttpResponse& r, std::string_view uuid, std::string_view key, ListingPage* page);

} // namespace brastel::net
