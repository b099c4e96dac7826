// The six scripts of the sharing server, independent of HTTP: a form body in,
// a JSON answer out. This is the protocol and identity layer: one table names
// each script with its handler, and every data script checks the frame (a
// registered identity, an integer "sendtime", the right check key) before it
// acts. What listings keep in memory is the listing cache's (listing_cache.h);
// uploads that wait for their group's end are the upload group's
// (upload_group.h).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/answer.h"
#include "server/design_store.h"
#include "server/design_texts.h"
#include "server/listing_cache.h"
#include "server/sharded_cache.h"
#include "server/upload_group.h"

namespace brastel {
class FormReader;
}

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
    RateLimited = 20111,   // too many registrations, uploads, likes or reports from one address
};
std::string_view to_string(ServerError error);

struct ServiceSettings {
    std::string chkKey;     // the shared request key; never logged
    std::string versionTag; // "versionChk" of the registration answer
    // Listing pages kept between changes (0: none). Only for a store that
    // this process alone writes: the cache learns of changes from the
    // scripts that make them.
    size_t pageCache = 1024;
    // Designs whose listing text (every key but the counts) is kept, by
    // design and place on the page (0: none). A design never changes after
    // its upload and its number is never given out again, so these hold
    // for any number of servers on one database, page cache or not.
    size_t designTexts = 4096;
};

// What the access log may say about a request: no key, no full identity.
// `clientAddress` goes the other way: the front sets it to the peer's
// address before handing the request over, and the per-address limits and
// the report rule count by it. Left empty, no per-address limit applies.
struct RequestNote {
    ServerError error = ServerError::None;
    std::string uuidPrefix; // the first 8 characters of "uuid"
    int64_t accountId = 0;
    std::string clientAddress;
    // Set by a caller that calls ShareService::endHeldRead on this thread
    // before it waits for other work: a listing read from the store may
    // then leave its read open for the thread's next one.
    bool mayHoldRead = false;
    // Set by a caller that must not wait on the store (an I/O thread, on a
    // store whose reads may stall): a listing is then answered only from
    // what is kept in memory; when it would need the store nothing is
    // answered and `needsStore` is set, so that the caller hands the
    // request to a thread that may wait.
    bool memoryOnly = false;
    bool needsStore = false;
};

class ShareService {
public:
    using Clock = std::function<int64_t()>;
    ShareService(DesignStore& store, ServiceSettings settings, Clock clock);
    ~ShareService();

    // The answer body for `script` ("app_init.php", …) and `body` (the form);
    // a listing's kept parts are shared, not copied.
    [[nodiscard]] Answer handle(std::string_view script, std::string_view body, RequestNote* note);
    // Ends the read a listing held on this thread (RequestNote::mayHoldRead).
    void endHeldRead() { m_store.endHeldRead(); }
    // Whether any listing may hold a read: only those read from the store,
    // which without the page cache all are.
    bool mayHoldReads() const { return !m_cache; }
    // Whether the store's reads may stall (DesignStore::readsMayStall).
    bool readsMayStall() const { return m_store.readsMayStall(); }
    // Whether the store bounds every wait itself (DesignStore::boundsWaits).
    bool storeBoundsWaits() const { return m_store.boundsWaits(); }

    // The same, with the answer and the note handed to `reply` exactly once:
    // at once when the request is settled before the store is asked, else on
    // the store's writer thread once the change is committed (so `reply`
    // must not block; the service must outlive it). Only what answersLater
    // names waits that way; everything else is handled here and now, as by
    // handle.
    using Reply = std::function<void(Answer, RequestNote)>;
    void handleAsync(std::string_view script, std::string_view body, RequestNote note, Reply reply);
    // Whether handleAsync returns before `script`'s change is committed
    // (uploads, on a store that queues its writes), so a thread that must
    // not wait on the database may call it.
    bool answersLater(std::string_view script) const;

    // The answer to a request refused before its form was read (for example
    // a body above the size limit): an error without an identity.
    [[nodiscard]] std::string refusal(ServerError error);
    // A refusal of a request from `uuid` ("" when unknown) whose script did
    // not answer in time, with that identity's check key; noted.
    [[nodiscard]] std::string refusedFor(std::string_view uuid, ServerError error, RequestNote* note);
    // The "uuid" a form sends when it is an identity (32 hex digits), else
    // "": found without reading the rest of the form.
    static std::string formUuid(std::string_view body);
    // The answer to a request that failed below the scripts (out of memory,
    // say): logged, noted and answered as "database unavailable", so this
    // request fails and the server keeps serving.
    [[nodiscard]] Answer failed(std::string_view script, const std::exception& e, RequestNote* note);

    // A fresh 128-bit identity from the system's CSPRNG, as 32 hex digits.
    static std::string newIdentity();

private:
    struct Call;
    struct Script;
    // The row of `name` in the table of scripts; null for an unknown script.
    static const Script* script(std::string_view name);
    // With `later` set, an upload that reaches the store is stored without
    // waiting: `later` is then taken (left empty) and answered after the
    // commit, and the answer returned here means nothing.
    [[nodiscard]] Answer dispatch(std::string_view name, std::string_view body, RequestNote* note,
                                  std::optional<Reply>* later = nullptr);

    // The scripts, each named by a row of the table.
    [[nodiscard]] Answer registration(Call& call);
    [[nodiscard]] Answer listing(Call& call);
    [[nodiscard]] Answer upload(Call& call);
    [[nodiscard]] Answer like(Call& call);
    [[nodiscard]] Answer download(Call& call);
    [[nodiscard]] Answer report(Call& call);
    [[nodiscard]] Answer reaction(Call& call, Reaction reaction);

    // The registered device of a checked call, noted; nothing (and the
    // refusal in `refusal`) when the identity is unknown or the store failed.
    [[nodiscard]] std::optional<Device> caller(Call& call, Answer* refusal);
    [[nodiscard]] std::optional<Device> device(const std::string& uuid, StoreError* error);
    // A refusal of a request from `uuid` ("" when it sent none), noted.
    [[nodiscard]] std::string refused(ServerError error, int64_t now, std::string_view uuid, RequestNote* note);
    // `record`: whether the upload is recorded in the listing cache here
    // (an upload held for its group's end is recorded there).
    [[nodiscard]] Answer uploadAnswer(const Device& device, const UploadResult& stored, int64_t now,
                                      std::string_view uuid, RequestNote* note, bool record = true);
    // A listing from the listing cache.
    [[nodiscard]] Answer listingKept(const FormReader& form, const Device& viewer, std::string_view uuid, int64_t now,
                                     RequestNote* note);
    // A listing with no page kept in memory: the device, the page and the
    // viewer's likes in one read of the store, written from the stored bytes.
    [[nodiscard]] Answer listingRead(const FormReader& form, std::string_view uuid, int64_t now, RequestNote* note);

    DesignStore& m_store;
    ServiceSettings m_settings;
    Clock m_clock;
    // A device keeps its account for good, so it is cached without expiry.
    ShardedCache<std::string, int64_t> m_devices{262144};
    DesignTexts m_texts;
    // Both only with a page cache (ServiceSettings::pageCache).
    std::unique_ptr<ListingCache> m_cache;
    std::unique_ptr<UploadGroup> m_group;
};

} // namespace brastel::server
