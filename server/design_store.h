// The sharing server's storage: devices, shared designs, likes, downloads and
// reports. One interface, so the SQLite store used by default and a
// PostgreSQL store can serve the same scripts. Failures are values.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wire/protocol.h"
#include "wire/save_item_info.h"

namespace brastel::server {

enum class StoreError {
    None,
    NotFound,    // no such design (or device)
    TooSoon,     // the device uploaded within the upload interval
    Conflict,    // the identity is taken (a fresh one collided)
    Unavailable, // the database failed; nothing was changed
    RateLimited, // the client address is past its limit for this action
};
std::string_view to_string(StoreError error);

struct Device {
    int64_t accountId = 0;
};

struct ListingPage {
    StoreError error = StoreError::None;
    int64_t total = 0;                 // designs in the mode ("ttlSWCnt")
    std::vector<saveItemInfo> designs; // with infoNo, goodCnt and dlcnt
};

// One design of a listing as it is stored: its counts, and where its
// fields and jewels blobs (design_blob.h) lie in ListingRead::bytes.
struct ListedDesign {
    int64_t infoNo = 0;
    int32_t goodCnt = 0, dlcnt = 0, jitemCnt = 0;
    bool liked = false; // by the viewer ("chkGood")
    bool known = false; // read without its bytes: ListingRead::known had its text
    size_t fieldsAt = 0, fieldsSize = 0, jewelsAt = 0, jewelsSize = 0;
};

// Everything one listing answer needs from the database, read in one
// transaction: the viewer's device found by its identity, the mode's total,
// the page's designs as stored and which of them the viewer liked. Kept by
// the caller and reused, so that a listing allocates nothing once warm.
struct ListingRead {
    StoreError error = StoreError::None; // NotFound: no device holds the identity
    int64_t accountId = 0;
    int64_t total = 0; // designs in the mode ("ttlSWCnt")
    std::vector<ListedDesign> designs;
    std::vector<unsigned char> bytes;
    // Set by the caller, and asked of each design found whole, with the
    // place it takes on the page: true when the caller already holds the
    // text written from its bytes (a design never changes after its
    // upload), and the design then comes without them. Kept across clear().
    std::function<bool(int64_t infoNo, size_t place)> known;
    // Set by a caller whose thread comes back with the next listing and
    // calls DesignStore::endHeldRead before it waits for other work: the
    // store may then leave its read open for the next listing of the
    // thread, which reads the same state while nothing has changed and
    // saves beginning and ending a read each time. Kept across clear().
    bool holdRead = false;

    void clear() {
        error = StoreError::None;
        accountId = total = 0;
        designs.clear();
        bytes.clear();
    }
    std::span<const unsigned char> fields(const ListedDesign& d) const { return {bytes.data() + d.fieldsAt, d.fieldsSize}; }
    std::span<const unsigned char> jewels(const ListedDesign& d) const { return {bytes.data() + d.jewelsAt, d.jewelsSize}; }
    // Appends a design whose blobs the store has already put at the end of
    // `bytes` (fields first, then jewels).
    void add(int64_t infoNo, int32_t goodCnt, int32_t dlcnt, int32_t jitemCnt, size_t fieldsAt, size_t fieldsSize) {
        designs.push_back({infoNo, goodCnt, dlcnt, jitemCnt, false, false, fieldsAt, fieldsSize, fieldsAt + fieldsSize,
                           bytes.size() - fieldsAt - fieldsSize});
    }
    // Appends a design that `known` had, without bytes.
    void addKnown(int64_t infoNo, int32_t goodCnt, int32_t dlcnt, int32_t jitemCnt) {
        designs.push_back({infoNo, goodCnt, dlcnt, jitemCnt, false, true, 0, 0, 0, 0});
    }
    // Whether `known` has the design about to be appended.
    bool isKnown(int64_t infoNo) const { return known && known(infoNo, designs.size()); }
};

// Positions [from, to) of a listing mode's order (0-based) where a change
// moved designs; a page wholly outside still lists the same designs.
struct MovedRange {
    int64_t from = 0;
    int64_t to = 0;
};
inline constexpr int64_t kListingEnd = INT64_MAX;

// What a device may do to a design, each counted once per device.
enum class Reaction { Like, Download, Report };

// What a like, download or report did.
struct ReactionResult {
    StoreError error = StoreError::None;
    bool counted = false; // false when this device had already done it
    bool hidden = false;  // a report that took the design out of every listing
    // For a counted like or download: the design's new count, and where its
    // move in the most-liked or most-downloaded order shifted designs.
    int32_t newCount = 0;
    MovedRange moved;
};

struct UploadResult {
    StoreError error = StoreError::None;
    int64_t infoNo = 0;
    int64_t lastUpload = 0; // when refused as too soon: the earlier upload's time
    // The new design enters modes 2 and 3 after every design with a count,
    // shifting what follows; newest first it shifts everything.
    MovedRange likedShift, downloadedShift;
};

// A result that carries only an error.
template <typename Result> Result failedWith(StoreError error) {
    Result result;
    result.error = error;
    return result;
}

// Requests per client address; 0 turns a limit off.
struct AbuseLimits {
    int registrationsPerHour = 30;
    int uploadsPerMinute = 10;
    int likesPerMinute = 60;
    int reportsPerMinute = 10;
};

struct StoreLimits {
    int64_t uploadIntervalSeconds = 3598;
    int reportsToHide = 3;
    AbuseLimits perAddress;
    int reportAddresses = 2; // distinct registration addresses among the reporters
};

// A design that reports took out of the listings, waiting for an operator.
struct HiddenDesign {
    int64_t infoNo = 0;
    int64_t accountId = 0;
    int64_t uploaded = 0;
    int64_t reports = 0;   // distinct reporting devices
    int64_t addresses = 0; // distinct addresses those devices registered from
};

// What became of the design a number names, for its public page.
enum class DesignState {
    Listed,  // shown in the listings
    Hidden,  // taken out by reports, waiting for an operator
    Removed, // the number was given out; the design is gone
    Unknown, // no design ever had the number
};

struct FoundDesign {
    StoreError error = StoreError::None; // Unavailable: the database failed
    DesignState state = DesignState::Unknown;
    int64_t uploaded = 0; // the server's unix time of the upload
    // With infoNo, goodCnt and dlcnt; filled only for a listed design, so a
    // hidden one can never be shown or drawn by mistake.
    saveItemInfo design;
};

// The threads that serve many connections at once (the front's I/O
// threads) say so once; a store then reads on them only what it can
// without waiting on the disk, and tells the rest (readWouldHaveWaited).
struct ThreadMustNotWait {
    static void mark() { marked() = true; }
    static bool here() { return marked(); }

private:
    static bool& marked() {
        thread_local bool t_marked = false;
        return t_marked;
    }
};

// The time by which the request this thread serves is answered, whether or
// not the store has answered by then (the front refuses it at that time): a
// store begins no change past it, and a change still queued at it is
// dropped, so that a refused request never changes anything later.
// Unbounded unless a caller set one for its request.
class RequestDeadline {
public:
    using Clock = std::chrono::steady_clock;
    explicit RequestDeadline(Clock::time_point at) : m_outer(slot()) { slot() = at; }
    ~RequestDeadline() { slot() = m_outer; }
    RequestDeadline(const RequestDeadline&) = delete;
    RequestDeadline& operator=(const RequestDeadline&) = delete;
    static Clock::time_point current() { return slot(); }

private:
    static Clock::time_point& slot() {
        thread_local Clock::time_point t_current = Clock::time_point::max();
        return t_current;
    }
    Clock::time_point m_outer;
};

class DesignStore {
public:
    virtual ~DesignStore() = default;

    // The device holding `uuid`, or NotFound.
    [[nodiscard]] virtual std::optional<Device> findDevice(std::string_view uuid, StoreError* error) = 0;
    // Records a new device under `uuid`, registered from the client address
    // `address` ("" when the front did not say: then no limit applies);
    // Conflict when the identity exists, RateLimited past the address's
    // registrations for the hour.
    [[nodiscard]] virtual std::optional<Device> addDevice(std::string_view uuid, std::string_view osInfo,
                                                          std::string_view os, std::string_view address, int64_t now,
                                                          StoreError* error) = 0;

    // Stores a design for the device at time `now`, refusing it (TooSoon) when
    // the device's previous upload is less than the interval old.
    [[nodiscard]] virtual UploadResult addDesign(const Device& device, const saveItemInfo& design,
                                                 std::string_view address, int64_t now) = 0;
    // The same, with the result handed to `done` (exactly once, perhaps on
    // another thread, and `done` must not block). A store whose writes wait
    // in a queue returns before the design is stored (queuesWrites); by
    // default the upload is stored here and now.
    virtual void addDesignAsync(const Device& device, const saveItemInfo& design, std::string_view address,
                                int64_t now, std::function<void(UploadResult)> done) {
        done(addDesign(device, design, address, now));
    }
    // Whether addDesignAsync returns without waiting for the database, so a
    // thread that must never wait may call it.
    virtual bool queuesWrites() const { return false; }
    // Whether a read may wait on something outside this process (a database
    // across the network), so that a thread that must stay responsive reads
    // only what is kept in memory and hands the rest to a thread that may
    // wait.
    virtual bool readsMayStall() const { return false; }
    // Whether every wait on the database is bounded by the store's own
    // time-outs. A store that waits on a local disk cannot bound a read or a
    // sync, so its callers bound how long they wait for its answers
    // (RequestDeadline) and answer a refusal when that runs out.
    virtual bool boundsWaits() const { return false; }
    // Whether a read on this thread failed, since the last call, because it
    // would have waited on the disk on a thread that must not wait
    // (ThreadMustNotWait); clears it. The request is then handed to a
    // thread that may wait.
    virtual bool readWouldHaveWaited() { return false; }
    // From within a completion handed to addDesignAsync by a store that
    // queues writes: runs `fn` on the same thread once every completion of
    // the writes committed together with it has run, and returns true. Reads
    // made from `fn` see every one of those writes. False (and `fn` dropped)
    // where there is no such group.
    [[nodiscard]] virtual bool afterGroup(std::function<void()> fn) {
        (void)fn;
        return false;
    }

    // `count` designs from position `offset` (0-based) of the mode's order;
    // `viewer` is the device whose own uploads mode 4 lists. Past the end: no
    // designs, the true total. "chkGood" is left 0: it is the viewer's own
    // and comes from likedAmong / likesOf, so a page can serve every device.
    [[nodiscard]] virtual ListingPage listPage(protocol::ListMode mode, const Device& viewer, int64_t offset,
                                               int count) = 0;

    // A whole listing in one read transaction (see ListingRead), for a
    // server that keeps nothing in memory: the same designs, in the same
    // order, with the same counts as listPage, and "chkGood" filled in.
    // Designs stored damaged are left out, as listPage leaves them out.
    // `out` is cleared first.
    virtual void readListing(std::string_view uuid, protocol::ListMode mode, int64_t offset, int count,
                             ListingRead* out) = 0;
    // Ends the read a listing with holdRead left open on the calling
    // thread, if any: until then it keeps the state it read from being
    // folded back into the database file.
    virtual void endHeldRead() {}

    // Each counted once per device and design; NotFound for an unknown design.
    // Likes and reports count against the client address's limits.
    [[nodiscard]] virtual ReactionResult like(const Device& device, int64_t infoNo, std::string_view address,
                                              int64_t now) = 0;
    [[nodiscard]] virtual ReactionResult download(const Device& device, int64_t infoNo, int64_t now) = 0;
    [[nodiscard]] virtual ReactionResult report(const Device& device, int64_t infoNo, std::string_view address,
                                                int64_t now) = 0;

    // Which of `infoNos` (at most 4) the device has liked; nothing on failure.
    [[nodiscard]] virtual std::optional<std::vector<int64_t>> likedAmong(const Device& device,
                                                                         std::span<const int64_t> infoNos) = 0;
    // Every design the device has liked, in ascending order.
    [[nodiscard]] virtual std::optional<std::vector<int64_t>> likesOf(const Device& device) = 0;

    // Raised whenever something outside this process changed the data, so
    // that what this process keeps in memory is read again.
    virtual uint64_t changesFromElsewhere() const { return 0; }

    // The design numbered `infoNo` and what became of it (a read only). A
    // store that cannot tell answers Unavailable.
    [[nodiscard]] virtual FoundDesign findDesign(int64_t infoNo) {
        (void)infoNo;
        return failedWith<FoundDesign>(StoreError::Unavailable);
    }

    // The moderation queue, oldest first.
    [[nodiscard]] virtual std::optional<std::vector<HiddenDesign>> moderationQueue() = 0;
    // Lists a waiting design again; reports no longer hide it. NotFound when
    // the design is not waiting.
    [[nodiscard]] virtual StoreError restore(int64_t infoNo) = 0;
    // Deletes a waiting design with its likes, downloads and reports; its
    // number is never given out again. NotFound when it is not waiting.
    [[nodiscard]] virtual StoreError remove(int64_t infoNo) = 0;
};

} // namespace brastel::server
