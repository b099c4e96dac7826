// The six scripts of the sharing server, independent of HTTP: a form body in,
// a JSON answer out. Every data script checks the frame (a registered
// identity, an integer "sendtime", the right check key) before it acts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "server/design_store.h"

namespace brastel::server {

// "errorstatusSub" of a refused request ("errorstatus" is then 1). The app
// treats every nonzero code alike; distinct codes tell operators why.
enum class ServerError : int32_t {
    None = 0,
    BadForm = 20100,       // not a URL-encoded form, or a frame field missing
    UnknownDevice = 20101, // "uuid" names no registered device
    BadSendtime = 20102,   // "sendtime" is not an integer
    BadCheckKey = 20103,   // "chkKey" is not the check key of that request
    BadDesign = 20104,     // an upload with a missing, non-integer or extra field
    TooSoon = 20105,       // a second upload within the upload interval
    UnknownDesign = 20106, // "infoNo" names no design
    BadListing = 20107,    // "PAGEITEMCNT", "pageCnt" or "selectMode" out of range
    BodyTooLarge = 20108,  // the request body is above the limit
    Unavailable = 20109,   // the database failed; nothing was changed
    UnknownScript = 20110,
};
std::string_view to_string(ServerError error);

struct ServiceSettings {
    std::string chkKey;          // the shared request key; never logged
    std::string versionTag;      // "versionChk" of the registration answer
};

// What the access log may say about a request: no key, no full identity.
struct RequestNote {
    ServerError error = ServerError::None;
    std::string uuidPrefix; // the first 8 characters of "uuid"
    int64_t accountId = 0;
};

class ShareService {
public:
    using Clock = std::function<int64_t()>;
    ShareService(DesignStore& store, ServiceSettings settings, Clock clock);

    // The answer body for `script` ("app_init.php", …) and `body` (the form).
    std::string handle(std::string_view script, std::string_view body, RequestNote* note);

    // The answer to a request refused before its form was read (for example
    // a body above the size limit): an error without an identity.
    std::string refusal(ServerError error);

    // A fresh 128-bit identity from the system's CSPRNG, as 32 hex digits.
    static std::string newIdentity();

private:
    std::string registration(std::string_view body, RequestNote* note);
    std::string dataScript(std::string_view script, std::string_view body, RequestNote* note);

    DesignStore& m_store;
    ServiceSettings m_settings;
    Clock m_clock;
};

} // namespace brastel::server
