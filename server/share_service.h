// The six scripts of the sharing server, independent of HTTP: a form body in,
// a JSON answer out. Every data script checks the frame (a registered
// identity, an integer "sendtime", the right check key) before it acts.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/answer.h"
#include "server/design_store.h"
#include "server/sharded_cache.h"

namespace brastel {
class FormReader;
}

namespace brastel::server {

class JsonWriter;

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
    std::string chkKey;     // the shared request key; never logged
    std::string versionTag; // "versionChk" of the registration answer
    // Listing pages kept between changes (0: none). Only for a store that
    // this process alone writes: the cache learns of changes from the
    // scripts that make them.
    size_t pageCache = 1024;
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

    // The answer body for `script` ("app_init.php", …) and `body` (the form);
    // a listing's cached parts are shared, not copied.
    Answer handle(std::string_view script, std::string_view body, RequestNote* note);

    // The answer to a request refused before its form was read (for example
    // a body above the size limit): an error without an identity.
    std::string refusal(ServerError error);

    // A fresh 128-bit identity from the system's CSPRNG, as 32 hex digits.
    static std::string newIdentity();

private:
    std::string registration(std::string_view body, RequestNote* note);
    Answer dataScript(std::string_view script, std::string_view body, RequestNote* note);
    Answer listingAnswer(const FormReader& form, const Device& viewer, std::string_view uuid, int64_t now,
                              RequestNote* note);

    struct CachedDesign {
        int64_t infoNo = 0;
        int32_t goodCnt = 0, dlcnt = 0;
        std::shared_ptr<const std::string> fragment;
    };
    struct CachedPage {
        uint64_t version = 0;
        int64_t total = 0;
        std::vector<CachedDesign> designs;
    };
    struct PageKey {
        int32_t mode, count;
        int64_t offset, accountId;
        bool operator==(const PageKey&) const = default;
    };
    struct PageKeyHash {
        size_t operator()(const PageKey& k) const {
            uint64_t h = uint64_t(k.offset) * 0x9E3779B97F4A7C15ull ^ uint64_t(k.accountId) * 0xC2B2AE3D27D4EB4Full;
            return size_t(h ^ (uint64_t(k.mode) << 8 | uint64_t(k.count)) * 0x165667B19E3779F9ull);
        }
    };

    std::optional<Device> device(const std::string& uuid, StoreError* error);
    std::shared_ptr<const std::string> fragment(int i, const saveItemInfo& design);
    std::shared_ptr<const CachedPage> page(protocol::ListMode mode, const Device& viewer, int64_t offset, int count,
                                           StoreError* error);
    std::optional<std::vector<int64_t>> likedAmong(const Device& device, const std::vector<int64_t>& numbers);
    void changed() { m_version.fetch_add(1, std::memory_order_acq_rel); }

    DesignStore& m_store;
    ServiceSettings m_settings;
    Clock m_clock;
    // A design's fields never change after upload and a device keeps its
    // account for good, so both are cached without expiry. The listing keys
    // carry the design's position on the page, hence the position in the
    // key: infoNo * 4 + position.
    ShardedCache<int64_t, std::shared_ptr<const std::string>> m_fragments{4096};
    ShardedCache<std::string, int64_t> m_devices{262144};
    // Pages of the listing modes as of version m_version, which every
    // change made through this service raises after it is committed.
    ShardedCache<PageKey, std::shared_ptr<const CachedPage>, PageKeyHash> m_pages;
    std::atomic<uint64_t> m_version{1};
    // Each device's likes (ascending) as of a version, for "chkGood" on
    // pages from memory.
    struct CachedLikes {
        uint64_t version = 0;
        std::vector<int64_t> infoNos;
    };
    ShardedCache<int64_t, std::shared_ptr<const CachedLikes>> m_likes{65536};
};

} // namespace brastel::server
