// The protocol's rules for changes, decided here once for every store: a
// like or a download counts once per device and design; reports hide a
// design once enough devices registered from enough distinct addresses
// reported it, unless an operator restored it; a device uploads at most once
// per upload interval; each client address is held to its limits per
// period. A store runs each change in one transaction of its own and does
// the steps below in its SQL dialect, locking what it must for the rules to
// hold however changes interleave; what the change does is decided here.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "server/design_store.h"

namespace brastel::server {

// What address_use counts per client address, and the period each is
// counted in (see addressPeriod).
enum class AddressAction : int { Registration = 1, Upload = 2, Like = 3, Report = 4 };

// design.moderation
inline constexpr int64_t kModerationNone = 0;
inline constexpr int64_t kModerationWaiting = 1; // hidden by reports, waiting for an operator

// A design as a change finds it.
struct DesignRow {
    int64_t goodCnt = 0, dlCnt = 0;
    int64_t owner = 0; // the uploading device's account
    int64_t moderation = kModerationNone;
    bool hidden = false;
};

// A design's reports: the distinct reporting devices and the distinct
// addresses they registered from (a device from before addresses were kept
// counts as an address of its own).
struct ReportTally {
    int64_t reports = 0;
    int64_t addresses = 0;
};

// The decisions themselves.
// Whether an upload at `now` comes within the interval after the device's
// upload at `previous`. A clock that went back is no reason to lock a device
// out for longer, so an earlier `now` is never too soon.
[[nodiscard]] bool uploadTooSoon(int64_t previous, int64_t now, const StoreLimits& limits);
// Whether reports that leave `tally` take `design` out of the listings now:
// not when it is out already, and never again once an operator restored it.
[[nodiscard]] bool reportsHide(const DesignRow& design, const ReportTally& tally, const StoreLimits& limits);
// The start of the period of `action` holding `now`: an hour for
// registrations, a minute for the others.
[[nodiscard]] int64_t addressPeriod(AddressAction action, int64_t now);

// The statements of one change, in a store's dialect, all within the
// change's transaction. Each returns false when its statement failed; the
// change is then undone and the caller told the database is unavailable.
class ChangeSteps {
public:
    virtual ~ChangeSteps() = default;

    // Design `infoNo`, locked for the rest of the change where the store
    // has row locks; left empty when there is no such design.
    [[nodiscard]] virtual bool design(int64_t infoNo, std::optional<DesignRow>* found) = 0;
    // The time of the device's last upload, locked likewise: `*found`
    // false when there is no such device, `*last` empty before its first.
    [[nodiscard]] virtual bool lastUpload(const Device& device, bool* found, std::optional<int64_t>* last) = 0;
    // Counts one `action` from `address` in the period starting at
    // `period`, unless `limit` are counted there already: `*allowed` says
    // which.
    [[nodiscard]] virtual bool countUse(std::string_view address, AddressAction action, int64_t period, int limit,
                                        bool* allowed) = 0;
    // Drops the counts of the periods that start before `period`.
    [[nodiscard]] virtual bool dropUsesBefore(int64_t period) = 0;
    // Records that `device` liked or downloaded (or reported) `infoNo` at
    // `now`: `*fresh` false when it had already.
    [[nodiscard]] virtual bool mark(Reaction reaction, int64_t infoNo, const Device& device, int64_t now,
                                    bool* fresh) = 0;
    // Raises the like or download count of `infoNo` by one.
    [[nodiscard]] virtual bool raise(Reaction reaction, int64_t infoNo) = 0;
    // Moves listed design `infoNo` from `oldCount` to the next count up in
    // the most-liked or most-downloaded order; `*moved`: the positions of
    // that order that shifted.
    [[nodiscard]] virtual bool moveUp(Reaction reaction, int64_t infoNo, int64_t oldCount, MovedRange* moved) = 0;
    [[nodiscard]] virtual bool tally(int64_t infoNo, ReportTally* tally) = 0;
    // Writes a reported design's report count, whether it is hidden and
    // its moderation state.
    [[nodiscard]] virtual bool setReported(int64_t infoNo, int64_t reports, bool hidden, int64_t moderation) = 0;
    // Takes listed design `infoNo` out of every order and its owner's count.
    [[nodiscard]] virtual bool unlist(int64_t infoNo, const DesignRow& design) = 0;
};

// The changes, for a store to call within the change's transaction. Each
// returns false when a step failed (the store then undoes the change);
// otherwise `*result` holds what the change did, or why it was refused.
class StoreRules {
public:
    explicit StoreRules(const StoreLimits& limits) : m_limits(limits) {}
    const StoreLimits& limits() const { return m_limits; }

    // A like or a download of `infoNo` by `device`; likes count against the
    // address's limit.
    [[nodiscard]] bool countOnce(ChangeSteps& steps, Reaction reaction, const Device& device, int64_t infoNo,
                                 std::string_view address, int64_t now, ReactionResult* result);
    // A report of `infoNo` by `device`, which may hide it.
    [[nodiscard]] bool reportOnce(ChangeSteps& steps, const Device& device, int64_t infoNo, std::string_view address,
                                  int64_t now, ReactionResult* result);
    // Whether `device` may upload at `now`: `result->error` is None when it
    // may, else NotFound, TooSoon (with the earlier upload's time) or
    // RateLimited. The caller stores the design when it may.
    [[nodiscard]] bool mayUpload(ChangeSteps& steps, const Device& device, std::string_view address, int64_t now,
                                 UploadResult* result);
    // Counts a registration from `address`; `*allowed` false past its limit.
    [[nodiscard]] bool mayRegister(ChangeSteps& steps, std::string_view address, int64_t now, bool* allowed);

private:
    // Counts one `action` from `address`; `*allowed` false (and nothing
    // counted) past `limit`. Without an address (a front that does not
    // tell) nothing can be told apart, so nothing is limited; nor is
    // anything with a limit of 0.
    [[nodiscard]] bool withinLimit(ChangeSteps& steps, std::string_view address, AddressAction action, int limit,
                                   int64_t now, bool* allowed);
    // Finds the design a reaction is for, then counts `action` from
    // `address` against `limit`. False when a step failed; otherwise true,
    // with `*design` set when the reaction goes on, or empty and
    // `result->error` saying why it does not.
    [[nodiscard]] bool admitReaction(ChangeSteps& steps, int64_t infoNo, std::string_view address,
                                     AddressAction action, int limit, int64_t now,
                                     std::optional<DesignRow>* design, ReactionResult* result);

    const StoreLimits m_limits;
    // When the counts of periods long past were last dropped.
    std::atomic<int64_t> m_lastSweep{0};
};

} // namespace brastel::server
