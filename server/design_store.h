// The sharing server's storage: devices, shared designs, likes, downloads and
// reports. One interface, so the SQLite store used by default and a
// PostgreSQL store can serve the same scripts. Failures are values.
#pragma once

#include <cstdint>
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

// What a like, download or report did.
struct ReactionResult {
    StoreError error = StoreError::None;
    bool counted = false; // false when this device had already done it
    bool hidden = false;  // a report that took the design out of every listing
};

struct UploadResult {
    StoreError error = StoreError::None;
    int64_t infoNo = 0;
    int64_t lastUpload = 0; // when refused as too soon: the earlier upload's time
};

struct StoreLimits {
    int64_t uploadIntervalSeconds = 3598;
    int reportsToHide = 3;
};

class DesignStore {
public:
    virtual ~DesignStore() = default;

    // The device holding `uuid`, or NotFound.
    virtual std::optional<Device> findDevice(std::string_view uuid, StoreError* error) = 0;
    // Records a new device under `uuid`; Conflict when the identity exists.
    virtual std::optional<Device> addDevice(std::string_view uuid, std::string_view osInfo, std::string_view os,
                                            int64_t now, StoreError* error) = 0;

    // Stores a design for the device at time `now`, refusing it (TooSoon) when
    // the device's previous upload is less than the interval old.
    virtual UploadResult addDesign(const Device& device, const saveItemInfo& design, int64_t now) = 0;

    // `count` designs from position `offset` (0-based) of the mode's order;
    // `viewer` is the device whose own uploads mode 4 lists. Past the end: no
    // designs, the true total. "chkGood" is left 0: it is the viewer's own
    // and comes from likedAmong / likesOf, so a page can serve every device.
    virtual ListingPage listPage(protocol::ListMode mode, const Device& viewer, int64_t offset, int count) = 0;

    // Each counted once per device and design; NotFound for an unknown design.
    virtual ReactionResult like(const Device& device, int64_t infoNo, int64_t now) = 0;
    virtual ReactionResult download(const Device& device, int64_t infoNo, int64_t now) = 0;
    virtual ReactionResult report(const Device& device, int64_t infoNo, int64_t now) = 0;

    // Which of `infoNos` (at most 4) the device has liked; nothing on failure.
    virtual std::optional<std::vector<int64_t>> likedAmong(const Device& device, std::span<const int64_t> infoNos) = 0;
    // Every design the device has liked, in ascending order.
    virtual std::optional<std::vector<int64_t>> likesOf(const Device& device) = 0;
};

} // namespace brastel::server
