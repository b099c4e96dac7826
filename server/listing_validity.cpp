/*
 * Each recorded change takes the next stamp of its channel and joins that channel's log. A page
 * check compares the stamp it last saw with the channel's current one and, when they match,
 * answers without taking the lock. Otherwise it searches the newer changes for one that touches
 * the page's positions or its device.
 */
#include "server/listing_validity.h"

namespace brastel::server {

void ListingValidity::moved(Channel channel, MovedRange range, int64_t account) {
    // An empty range moved nothing and takes no stamp, but Own goes on because its changes are
    // matched by account, not by range.
    if (range.from >= range.to && channel != Own) return;
    ChannelLog& log = m_channels[channel];
    std::lock_guard lock(log.mutex);
    uint64_t next = log.stamp.load(std::memory_order_relaxed) + 1;
    log.changes.push_back({next, range, account});
    if (log.changes.size() > kKept) log.changes.pop_front();
    log.stamp.store(next, std::memory_order_release);
}

void ListingValidity::everything() {
    for (Channel c : {Newest, Liked, Downloaded, Total}) moved(c, {0, kListingEnd});
    // Every device at once: account 0 stands for all of them.
    moved(Own, {0, kListingEnd}, 0);
}

bool ListingValidity::unchanged(Channel channel, std::atomic<uint64_t>& since, int64_t offset, int64_t count,
                                int64_t account) const {
    const ChannelLog& log = m_channels[channel];
    uint64_t seen = since.load(std::memory_order_acquire);
    if (log.stamp.load(std::memory_order_acquire) == seen) return true;
    std::lock_guard lock(log.mutex);
    uint64_t now = log.stamp.load(std::memory_order_relaxed);
    // Changes between `seen` and the oldest one kept are lost: assume the worst.
    if (log.changes.empty() || log.changes.front().stamp > seen + 1) return false;
    // Ranges are half-open: a page at offset 4 with count 4 is untouched by a move of [0, 4).
    for (auto it = log.changes.rbegin(); it != log.changes.rend() && it->stamp > seen; ++it) {
        if (channel == Own) {
            if (it->account == 0 || it->account == account) return false;
        } else if (it->range.from < offset + count && offset < it->range.to) {
            return false;
        }
    }
    since.store(now, std::memory_order_release);
    return true;
}

} // namespace brastel::server
