// Uploads answered at the end of the group their store's writer committed
// them in (DesignStore::afterGroup), after the whole group is recorded in
// the listing cache and the pages being read that it made stale are read
// again through the writer: the first listing after a group is then served
// from memory and already shows every upload of it.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "server/design_store.h"
#include "server/listing_cache.h"

namespace brastel::server {

class UploadGroup {
public:
    UploadGroup(DesignStore& store, ListingCache& cache) : m_store(store), m_cache(cache) {}

    // From within a completion handed to DesignStore::addDesignAsync, for an
    // upload that was stored: takes `answer` (leaving it empty) to run at
    // the end of the group, once `stored` is recorded, and returns true.
    // False, with `answer` untouched and nothing recorded, when the store
    // has no group to wait for.
    [[nodiscard]] bool hold(const Device& device, const UploadResult& stored, std::function<void()>& answer);

private:
    struct Held {
        Device device;
        UploadResult stored;
        std::function<void()> answer;
    };
    // On the writer's thread, once every completion of the group has run.
    void ended();

    DesignStore& m_store;
    ListingCache& m_cache;
    std::mutex m_mutex;
    std::vector<Held> m_held;
    bool m_endAsked = false; // ended() is asked for the group being completed
};

} // namespace brastel::server
