// Drawn pictures by their key: the most recent in memory, all of them on
// disk under the image folder, each store bounded in bytes (the oldest go
// first). Keys name a design's content, which never changes, so an entry is
// never stale and several servers each keep their own without sharing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace brastel::server {

class PictureCache {
public:
    // `dir` empty: memory only. The folder is made when missing; pictures
    // already in it are kept (and counted towards `diskBytes`).
    PictureCache(std::filesystem::path dir, size_t memoryBytes, uint64_t diskBytes);

    // The picture under `key` (32 hex digits, a dash and a size name), from
    // memory or else from disk (which puts it in memory); null when absent.
    std::shared_ptr<const std::string> find(const std::string& key);
    // Keeps `png` under `key` in memory and, written atomically, on disk.
    void put(const std::string& key, std::shared_ptr<const std::string> png);

    size_t memoryBytes() const;
    uint64_t diskBytes() const;
    const std::string& startWarning() const { return m_warning; }

private:
    void remember(const std::string& key, std::shared_ptr<const std::string> png);
    void trimDisk();

    const std::filesystem::path m_dir;
    const size_t m_memoryLimit;
    const uint64_t m_diskLimit;
    std::string m_warning;

    mutable std::mutex m_mutex;
    // Most recently used first.
    std::list<std::pair<std::string, std::shared_ptr<const std::string>>> m_recent;
    std::unordered_map<std::string, decltype(m_recent)::iterator> m_byKey;
    size_t m_memory = 0;
    // Files on disk, oldest first, with their sizes.
    std::list<std::pair<std::string, uint64_t>> m_files;
    std::unordered_map<std::string, decltype(m_files)::iterator> m_fileByKey;
    uint64_t m_disk = 0;
};

// Whether `key` has the form PictureCache keys have (so it is safe as a file name).
bool isPictureKey(const std::string& key);

} // namespace brastel::server
