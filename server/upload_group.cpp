/*
 * Gathers the stored uploads of one group under a mutex and, when the store reports the group's
 * end, records them in the listing cache together before running their answers, so each answer
 * finds the cache either updated or emptied of its old pages.
 */
#include "server/upload_group.h"

#include <cstdio>
#include <exception>

namespace brastel::server {

bool UploadGroup::hold(const Device& device, const UploadResult& stored, std::function<void()>& answer) {
    std::lock_guard lock(m_mutex);
    if (!m_endAsked) m_endAsked = m_store.afterGroup([this] { ended(); });
    if (!m_endAsked) return false;
    m_held.push_back({device, stored, std::move(answer)});
    answer = nullptr;
    return true;
}

void UploadGroup::ended() {
    std::vector<Held> held;
    {
        // Taking the list and clearing the flag under one lock lets a later hold() ask for its own
        // end, and the answers then run with the mutex free.
        std::lock_guard lock(m_mutex);
        held.swap(m_held);
        m_endAsked = false;
    }
    try {
        m_cache.recordGroup([&] {
            for (const Held& h : held) m_cache.uploaded(h.device, h.stored);
        });
    } catch (const std::exception& e) {
        // Whatever of the group was not recorded, no page kept from before
        // it is served again.
        std::fprintf(stderr, "brastel-server: the end of a group of uploads failed: %s\n", e.what());
        m_cache.forgetPages();
    }
    for (Held& h : held) {
        try {
            h.answer();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "brastel-server: an upload's answer failed: %s\n", e.what());
        }
    }
}

} // namespace brastel::server
