/*
 * Decides whether a registration, upload, like, download or report goes through, and runs the
 * store's steps in the order that decision needs. Uploads and reactions look up their device or
 * design first, then count the use against the address, then write, so a refusal for a missing row
 * or a too early upload costs the address nothing. A false return means a step failed, while a
 * refusal returns true with the reason in the result. The only state that lasts between changes is
 * the time of the last sweep, which threads share through an atomic.
 */
#include "server/store_rules.h"

namespace brastel::server {

namespace {

// Counts are dropped every ten minutes, once their period is two hours
// past: longer than any period, so no count in use is ever dropped.
constexpr int64_t kSweepEvery = 600;
constexpr int64_t kSweepAge = 7200;

} // namespace

bool uploadTooSoon(int64_t previous, int64_t now, const StoreLimits& limits) {
    // With an interval of 60 and a previous upload at 1000, an upload at 1059 is too soon and one
    // at 1060 is not.
    return now >= previous && now - previous < limits.uploadIntervalSeconds;
}

bool reportsHide(const DesignRow& design, const ReportTally& tally, const StoreLimits& limits) {
    // Many devices made on one address hide nothing; an operator's restore stands.
    return !design.hidden && design.moderation == kModerationNone && tally.reports >= limits.reportsToHide &&
           tally.addresses >= limits.reportAddresses;
}

int64_t addressPeriod(AddressAction action, int64_t now) {
    const int64_t length = action == AddressAction::Registration ? 3600 : 60;
    // The second remainder makes this round down for negative times too: with a length of 60, 125
    // gives 120, and -10 gives -60 where a plain remainder would give 0.
    return now - (now % length + length) % length;
}

bool StoreRules::withinLimit(ChangeSteps& steps, std::string_view address, AddressAction action, int limit,
                             int64_t now, bool* allowed) {
    *allowed = true;
    // Leaving here also skips the sweep, so downloads, which pass a limit of 0, neither count a
    // use nor drop old ones.
    if (limit <= 0 || address.empty()) return true;
    // A caller that loses the exchange below does not wait for the sweep but goes straight on to
    // counting its own use.
    int64_t last = m_lastSweep.load();
    // One caller sweeps, however many find the sweep due at once.
    if (now - last > kSweepEvery && m_lastSweep.compare_exchange_strong(last, now) &&
        !steps.dropUsesBefore(now - kSweepAge)) {
        // Undone with the change, so the next change sweeps again.
        m_lastSweep.store(last);
        return false;
    }
    return steps.countUse(address, action, addressPeriod(action, now), limit, allowed);
}

bool StoreRules::mayRegister(ChangeSteps& steps, std::string_view address, int64_t now, bool* allowed) {
    return withinLimit(steps, address, AddressAction::Registration, m_limits.perAddress.registrationsPerHour, now,
                       allowed);
}

bool StoreRules::mayUpload(ChangeSteps& steps, const Device& device, std::string_view address, int64_t now,
                           UploadResult* result) {
    *result = UploadResult{};
    bool found = false;
    std::optional<int64_t> previous;
    if (!steps.lastUpload(device, &found, &previous)) return false;
    if (!found) {
        result->error = StoreError::NotFound;
        return true;
    }
    if (previous && uploadTooSoon(*previous, now, m_limits)) {
        result->error = StoreError::TooSoon;
        result->lastUpload = *previous;
        return true;
    }
    bool allowed = true;
    // Counted last, since countUse uses up allowance as it checks.
    if (!withinLimit(steps, address, AddressAction::Upload, m_limits.perAddress.uploadsPerMinute, now, &allowed)) {
        return false;
    }
    if (!allowed) result->error = StoreError::RateLimited;
    return true;
}

bool StoreRules::admitReaction(ChangeSteps& steps, int64_t infoNo, std::string_view address, AddressAction action,
                               int limit, int64_t now, std::optional<DesignRow>* design, ReactionResult* result) {
    if (!steps.design(infoNo, design)) return false;
    if (!*design) {
        result->error = StoreError::NotFound;
        return true;
    }
    bool allowed = true;
    if (!withinLimit(steps, address, action, limit, now, &allowed)) return false;
    if (!allowed) {
        // The row was already read, so it is cleared here: callers take an empty design as the
        // sign to stop.
        design->reset();
        result->error = StoreError::RateLimited;
    }
    return true;
}

bool StoreRules::countOnce(ChangeSteps& steps, Reaction reaction, const Device& device, int64_t infoNo,
                           std::string_view address, int64_t now, ReactionResult* result) {
    *result = ReactionResult{};
    const bool like = reaction == Reaction::Like;
    std::optional<DesignRow> design;
    // Only likes count against the address: a limit of 0 limits nothing.
    if (!admitReaction(steps, infoNo, address, AddressAction::Like, like ? m_limits.perAddress.likesPerMinute : 0, now,
                       &design, result)) {
        return false;
    }
    if (!design) return true;
    // Once per device and design: a second time changes nothing.
    bool fresh = false;
    if (!steps.mark(reaction, infoNo, device, now, &fresh)) return false;
    // A repeat returns with no error and counted still false, though a like has by now used some
    // of the address's allowance.
    if (!fresh) return true;
    if (!steps.raise(reaction, infoNo)) return false;
    // The row was read before raise(), so this is the count the design is still ordered under: at
    // 7 likes, moveUp() gets 7 and newCount becomes 8.
    const int64_t oldCount = like ? design->goodCnt : design->dlCnt;
    // A hidden design's count still rises, but it is in no order to move in.
    if (!design->hidden && !steps.moveUp(reaction, infoNo, oldCount, &result->moved)) return false;
    result->counted = true;
    result->newCount = int32_t(oldCount + 1);
    return true;
}

bool StoreRules::reportOnce(ChangeSteps& steps, const Device& device, int64_t infoNo, std::string_view address,
                            int64_t now, ReactionResult* result) {
    *result = ReactionResult{};
    std::optional<DesignRow> design;
    if (!admitReaction(steps, infoNo, address, AddressAction::Report, m_limits.perAddress.reportsPerMinute, now,
                       &design, result)) {
        return false;
    }
    if (!design) return true;
    bool fresh = false;
    if (!steps.mark(Reaction::Report, infoNo, device, now, &fresh)) return false;
    if (!fresh) return true;
    // Read after mark(), so the report being made is part of the tally and can itself be the one
    // that reaches the threshold.
    ReportTally tally;
    if (!steps.tally(infoNo, &tally)) return false;
    const bool hide = reportsHide(*design, tally, m_limits);
    // A design that is hidden already stays hidden and keeps its moderation state; only its report
    // count changes.
    if (!steps.setReported(infoNo, tally.reports, design->hidden || hide,
                           hide ? kModerationWaiting : design->moderation)) {
        return false;
    }
    if (hide && !steps.unlist(infoNo, *design)) return false;
    result->counted = true;
    // Tells whether this report hid the design, so it stays false for one that was hidden before.
    result->hidden = hide;
    return true;
}

} // namespace brastel::server
