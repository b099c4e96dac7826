// Which cached listing pages a change left as they were. Each change is
// recorded as the positions of one listing mode's order it moved (a like
// moves a run of the most-liked order, an upload everything newest first and
// the tail of the count orders) or the one device whose own uploads it
// changed; a page stays valid while no change since it was read touches its
// positions or its device. Only the last changes are kept: a page older than
// all of them is read again.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "server/design_store.h"

namespace brastel::server {

class ListingValidity {
public:
    // Channels: the three shared orders (modes 1-3), each device's own
    // uploads (mode 4), and the number of listed designs ("ttlSWCnt").
    enum Channel { Newest = 1, Liked = 2, Downloaded = 3, Own = 4, Total = 5 };

    // The stamp to keep with something read after this call.
    uint64_t stamp(Channel channel) const { return m_channels[channel].stamp.load(std::memory_order_acquire); }

    // Records that positions [moved.from, moved.to) changed (Own: that the
    // uploads of `account` changed). Call after the change is committed.
    void moved(Channel channel, MovedRange moved, int64_t account = 0);
    // Every page of every channel.
    void everything();

    // Whether nothing recorded after `since` touches positions
    // [offset, offset + count) (Own: the device `account`). On true,
    // `since` is moved up to now, so the next check starts from there.
    bool unchanged(Channel channel, std::atomic<uint64_t>& since, int64_t offset, int64_t count,
                   int64_t account = 0) const;

private:
    static constexpr size_t kKept = 4096;
    struct Change {
        uint64_t stamp;
        MovedRange range;
        int64_t account;
    };
    struct ChannelLog {
        mutable std::mutex mutex;
        std::atomic<uint64_t> stamp{1};
        std::deque<Change> changes; // ascending stamps
    };
    ChannelLog m_channels[6];
};

} // namespace brastel::server
