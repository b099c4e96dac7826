// A small thread-safe cache for values that never go stale (a design's
// fields, a device's account number): split into shards with a mutex each so
// worker threads rarely meet, and bounded by dropping a shard's contents
// when it is full, which needs no bookkeeping per hit.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace brastel::server {

template <typename Key, typename Value, typename Hash = std::hash<Key>> class ShardedCache {
public:
    explicit ShardedCache(size_t capacity) : m_perShard(capacity / kShards + 1) {}

    std::optional<Value> find(const Key& key) {
        Shard& s = shardOf(key);
        std::lock_guard lock(s.mutex);
        auto it = s.map.find(key);
        if (it == s.map.end()) return std::nullopt;
        return it->second;
    }

    void put(const Key& key, Value value) {
        Shard& s = shardOf(key);
        std::lock_guard lock(s.mutex);
        if (s.map.size() >= m_perShard) s.map.clear();
        s.map.insert_or_assign(key, std::move(value));
    }

    void erase(const Key& key) {
        Shard& s = shardOf(key);
        std::lock_guard lock(s.mutex);
        s.map.erase(key);
    }

    // Reads and rewrites one entry under its shard's lock: `change` gets the
    // entry (empty when absent) and may set, replace or reset it.
    template <typename Change> void modify(const Key& key, Change&& change) {
        Shard& s = shardOf(key);
        std::lock_guard lock(s.mutex);
        auto it = s.map.find(key);
        std::optional<Value> slot;
        if (it != s.map.end()) slot = std::move(it->second);
        change(slot);
        if (!slot) {
            if (it != s.map.end()) s.map.erase(it);
            return;
        }
        if (it != s.map.end()) {
            it->second = std::move(*slot);
            return;
        }
        if (s.map.size() >= m_perShard) s.map.clear();
        s.map.emplace(key, std::move(*slot));
    }

    void clear() {
        for (Shard& s : m_shards) {
            std::lock_guard lock(s.mutex);
            s.map.clear();
        }
    }

private:
    static constexpr size_t kShards = 64;
    struct Shard {
        std::mutex mutex;
        std::unordered_map<Key, Value, Hash> map;
    };
    Shard& shardOf(const Key& key) { return m_shards[(Hash{}(key) >> 7) % kShards]; }

    const size_t m_perShard;
    std::array<Shard, kShards> m_shards;
};

} // namespace brastel::server
