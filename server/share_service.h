// The six scripts of the sharing server, independent of HTTP: a form body in,
// a JSON answer out. Every data script checks the frame (a registered
// identity, an integer "sendtime", the right check key) before it acts.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/answer.h"
#include "server/design_store.h"
#include "server/listing_validity.h"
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
};

class ShareService {
public:
    using Clock = std::function<int64_t()>;
    ShareService(DesignStore& store, ServiceSettings settings, Clock clock);

    // The answer body for `script` ("app_init.php", …) and `body` (the form);
    // a listing's cached parts are shared, not copied.
    Answer handle(std::string_view script, std::string_view body, RequestNote* note);
    // Ends the read a listing held on this thread (RequestNote::mayHoldRead).
    void endHeldRead() { m_store.endHeldRead(); }
    // Whether any listing may hold a read: only those read from the store,
    // which without the page cache all are.
    bool mayHoldReads() const { return m_settings.pageCache == 0; }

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
    std::string refusal(ServerError error);
    // The answer to a request that failed below the scripts (out of memory,
    // say): logged, noted and answered as "database unavailable", so this
    // request fails and the server keeps serving.
    Answer failed(std::string_view script, const std::exception& e, RequestNote* note);

    // A fresh 128-bit identity from the system's CSPRNG, as 32 hex digits.
    static std::string newIdentity();

private:
    std::string registration(std::string_view body, RequestNote* note);
    // With `later` set, an upload that reaches the store is stored without
    // waiting: `later` is then taken (left empty) and answered after the
    // commit, and the answer returned here means nothing.
    Answer dataScript(std::string_view script, std::string_view body, RequestNote* note,
                      std::optional<Reply>* later = nullptr);
    // `record`: whether the upload is recorded for the caches here (an
    // upload held for its group's end is recorded there).
    Answer uploadAnswer(const Device& device, const UploadResult& stored, int64_t now, std::string_view uuid,
                        RequestNote* note, bool record = true);
    Answer listingAnswer(const FormReader& form, const Device& viewer, std::string_view uuid, int64_t now,
                              RequestNote* note);
    // A listing with nothing kept in memory: the device, the page and the
    // viewer's likes in one read of the store, written from the stored bytes.
    Answer listingRead(const FormReader& form, std::string_view uuid, int64_t now, RequestNote* note);

    struct CachedDesign {
        int64_t infoNo = 0;
        int32_t goodCnt = 0, dlcnt = 0;
        std::shared_ptr<const std::string> fragment;
    };
    struct CachedPage {
        // The validity stamp this page was last found good at.
        mutable std::atomic<uint64_t> checked{0};
        // Whether it was served since it was read.
        mutable std::atomic<bool> served{false};
        int64_t total = 0; // mode 4's; the shared modes' comes from total()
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

    // A refusal of a request from `uuid` ("" when it sent none), noted.
    std::string refused(ServerError error, int64_t now, std::string_view uuid, RequestNote* note);
    std::optional<Device> device(const std::string& uuid, StoreError* error);
    std::shared_ptr<const std::string> fragment(int i, const saveItemInfo& design);
    // Writes design `i` of a page from its stored bytes and keeps the text.
    std::shared_ptr<const std::string> fragment(int i, int64_t infoNo, int32_t jitemCnt,
                                                std::span<const unsigned char> fields,
                                                std::span<const unsigned char> jewels);
    // One design's members of a listing answer: its kept text, then the
    // counts that change.
    static void writeListed(JsonWriter& out, Answer& answer, int i, const std::shared_ptr<const std::string>& text,
                            int32_t goodCnt, bool liked, int32_t dlcnt);
    std::shared_ptr<const CachedPage> page(protocol::ListMode mode, const Device& viewer, int64_t offset, int count,
                                           StoreError* error);
    // Reads the page again and keeps it; the caller holds its build lock.
    std::shared_ptr<const CachedPage> readPage(const PageKey& key, StoreError* error);
    // An upload committed and answered, waiting for the end of its group.
    struct HeldUpload {
        Device device;
        UploadResult stored;
        Reply reply;
        Answer answer;
        RequestNote note;
    };
    // Holds `held` (moving from it) until the end of its group in the
    // store's writer; false, and `held` untouched, when there is none.
    bool holdUntilGroupEnd(HeldUpload& held);
    // At the end of a group, on the writer's thread: records the group's
    // uploads, reads the pages most asked for again, then answers.
    void groupAnswered();
    std::optional<int64_t> total(protocol::ListMode mode, const Device& viewer, StoreError* error);
    std::optional<std::vector<int64_t>> likedAmong(const Device& device, const std::vector<int64_t>& numbers);
    // What committed changes do to what is kept in memory.
    void uploaded(const Device& device, const UploadResult& stored);
    void reacted(const Device& device, int64_t infoNo, bool like, const ReactionResult& result);
    void forgetEverything();
    void followOtherProcesses();

    DesignStore& m_store;
    ServiceSettings m_settings;
    Clock m_clock;
    // A design's fields never change after upload and a device keeps its
    // account for good, so both are cached without expiry. The listing keys
    // carry the design's position on the page, hence the position in the
    // key: infoNo * 4 + position.
    ShardedCache<int64_t, std::shared_ptr<const std::string>> m_fragments;
    ShardedCache<std::string, int64_t> m_devices{262144};
    // Pages of the listing modes, each kept while no change recorded in
    // m_validity since it was read touches it.
    ShardedCache<PageKey, std::shared_ptr<const CachedPage>, PageKeyHash> m_pages;
    ListingValidity m_validity;
    // Taken (by the page key's hash) while a stale page is read again.
    std::array<std::mutex, 64> m_pageBuilds;
    // The pages last read again after a change, latest first. At the end of
    // each group of uploads the writer reads again those of them served
    // since, through its own connection, before the uploads are answered:
    // otherwise the first listing after the group reads each of them on a
    // connection that SQLite makes start again from the file after every
    // change (and for page 1 that was most of what an upload cost beside
    // the writer).
    static constexpr size_t kHotPages = 8;
    std::mutex m_hotMutex;
    std::vector<PageKey> m_hot;
    // Uploads waiting for the end of their group (see holdUntilGroupEnd).
    std::mutex m_heldMutex;
    std::vector<HeldUpload> m_held;
    bool m_groupEndAsked = false;
    // The number of listed designs, the same in the three shared modes.
    std::mutex m_totalMutex;
    int64_t m_total = -1;
    std::atomic<uint64_t> m_totalChecked{0};
    // Like and download counts raised since the pages holding them were
    // read: a count moves no page outside its own order, so pages of the
    // other orders stay and take the count from here. Counts only grow, so
    // the larger of the two is the newer. Never dropped piecemeal (a
    // dropped count would bring back a stale one): past kMaxRaised counts
    // it is emptied together with every page. Small, so that memory stays
    // flat under steady likes and downloads (about 40 bytes an entry):
    // even a thousand new counts a second empty it only once a minute, and
    // refilling the pages then costs far less than a second of listings.
    struct RaisedCounts {
        int32_t goodCnt = -1, dlcnt = -1;
    };
    static constexpr size_t kMaxRaised = size_t(1) << 16;
    ShardedCache<int64_t, RaisedCounts> m_raised{SIZE_MAX / 2};
    std::atomic<size_t> m_raisedEntries{0};
    // Each device's likes (ascending), for "chkGood" on pages from memory.
    // A like marks its device's entry at a time of m_likeClock; a list read
    // from the database replaces an entry only when its read began after
    // that mark, so a read that missed a like never hides it.
    struct CachedLikes {
        uint64_t builtAt = 0;
        bool complete = false; // false: a mark only, read again
        std::vector<int64_t> infoNos;
    };
    ShardedCache<int64_t, std::shared_ptr<const CachedLikes>> m_likes{65536};
    std::atomic<uint64_t> m_likeClock{1};
    std::atomic<uint64_t> m_seenElsewhere{0};
};

} // namespace brastel::server
