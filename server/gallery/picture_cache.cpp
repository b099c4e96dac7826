/*
 * Keeps PNG bytes in two stores behind one mutex: a list in memory ordered by last use, and files
 * in a folder ordered by age. Each list has a map from key to its node, and list, map and byte
 * total must change together. A lookup tries memory, then the file, which it copies back into
 * memory; a new picture goes to memory first, then to disk. File contents are read and written
 * with the mutex released, so state is checked again once it is retaken.
 */
#include "server/gallery/picture_cache.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/log.h"

namespace brastel::server {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSuffix = ".png";
// A picture larger than this is no picture of ours.
constexpr uintmax_t kLargestPicture = 16u << 20;

} // namespace

// The length bounds leave 1 to 15 lower-case letters after the 32 hex digits and the dash (34 - 33
// and 48 - 33). With no dot or slash let through, a key cannot lead out of the image folder.
bool isPictureKey(const std::string& key) {
    if (key.size() < 34 || key.size() > 48 || key[32] != '-') return false;
    for (size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        const bool ok = i < 32 ? ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) : i == 32 || (c >= 'a' && c <= 'z');
        if (!ok) return false;
    }
    return true;
}

PictureCache::PictureCache(fs::path dir, size_t memoryBytes, uint64_t diskBytes)
    : m_dir(std::move(dir)), m_memoryLimit(memoryBytes), m_diskLimit(diskBytes) {
    if (m_dir.empty()) return;
    std::error_code ec;
    fs::create_directories(m_dir, ec);
    if (ec) {
        m_warning = "cannot make the image folder " + m_dir.string() + ": " + ec.message() + "; pictures stay in memory";
        return;
    }
    // What an earlier run drew, oldest first, so the bound drops those.
    struct Found {
        std::string key;
        uint64_t size;
        fs::file_time_type when;
    };
    std::vector<Found> found;
    for (auto it = fs::directory_iterator(m_dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        // A half-written picture ends in ".part", so it is not taken for a finished one.
        if (p.extension() != kSuffix || !it->is_regular_file(ec)) continue;
        const std::string key = p.stem().string();
        if (!isPictureKey(key)) continue;
        found.push_back({key, uint64_t(it->file_size(ec)), it->last_write_time(ec)});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.when < b.when; });
    for (const Found& f : found) {
        m_files.emplace_back(f.key, f.size);
        m_fileByKey[f.key] = std::prev(m_files.end());
        m_disk += f.size;
    }
    // The folder may hold more than the present limit allows, so it is cut down before first use.
    trimDisk();
}

size_t PictureCache::memoryBytes() const {
    std::lock_guard lock(m_mutex);
    return m_memory;
}

uint64_t PictureCache::diskBytes() const {
    std::lock_guard lock(m_mutex);
    return m_disk;
}

std::shared_ptr<const std::string> PictureCache::find(const std::string& key) {
    {
        std::lock_guard lock(m_mutex);
        auto at = m_byKey.find(key);
        if (at != m_byKey.end()) {
            // Splicing moves the node without invalidating iterators, so the one in m_byKey stays
            // good.
            m_recent.splice(m_recent.begin(), m_recent, at->second);
            return at->second->second;
        }
        // Reading a file does not change its place in m_files: disk eviction goes by age, not use.
        if (m_dir.empty() || !m_fileByKey.count(key)) return nullptr;
    }
    // Read outside the lock: other requests go on meanwhile.
    const fs::path file = m_dir / (key + std::string(kSuffix));
    std::error_code ec;
    const uintmax_t size = fs::file_size(file, ec);
    if (ec || size > kLargestPicture) return nullptr;
    std::ifstream in(file, std::ios::binary);
    std::string bytes(size_t(size), '\0');
    if (!in.read(bytes.data(), std::streamsize(size))) return nullptr;
    auto png = std::make_shared<const std::string>(std::move(bytes));
    std::lock_guard lock(m_mutex);
    // Another thread may have loaded the same key meanwhile; its entry then stays, and this caller
    // still gets the bytes it read.
    remember(key, png);
    return png;
}

void PictureCache::put(const std::string& key, std::shared_ptr<const std::string> png) {
    if (!png || !isPictureKey(key)) return;
    {
        std::lock_guard lock(m_mutex);
        remember(key, png);
        if (m_dir.empty() || m_fileByKey.count(key)) return;
    }
    const fs::path file = m_dir / (key + std::string(kSuffix));
    fs::path part = file;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(png->data(), std::streamsize(png->size()));
        if (!out.flush()) {
            std::error_code ec;
            fs::remove(part, ec);
            logWarning("cannot keep a picture in " + m_dir.string() + ": the disk may be full");
            return;
        }
    }
    std::error_code ec;
    // The key enters m_fileByKey only after the rename, so find() does not open a file still being
    // written.
    fs::rename(part, file, ec);
    if (ec) {
        fs::remove(part, ec);
        return;
    }
    std::lock_guard lock(m_mutex);
    // Another put() of this key may have finished during the write; a second entry would count its
    // bytes twice.
    if (m_fileByKey.count(key)) return;
    m_files.emplace_back(key, png->size());
    m_fileByKey[key] = std::prev(m_files.end());
    m_disk += png->size();
    trimDisk();
}

// The caller holds m_mutex. A picture above the whole limit is turned away, as it would push out
// all the others and then itself. With a limit of 100, adding 40 to 30 and an older 60 makes 130;
// dropping the 60 leaves 70.
void PictureCache::remember(const std::string& key, std::shared_ptr<const std::string> png) {
    if (m_byKey.count(key) || png->size() > m_memoryLimit) return;
    m_recent.emplace_front(key, std::move(png));
    m_byKey[key] = m_recent.begin();
    m_memory += m_recent.front().second->size();
    while (m_memory > m_memoryLimit && !m_recent.empty()) {
        m_memory -= m_recent.back().second->size();
        m_byKey.erase(m_recent.back().first);
        m_recent.pop_back();
    }
}

void PictureCache::trimDisk() {
    while (m_disk > m_diskLimit && !m_files.empty()) {
        const auto& [key, size] = m_files.front();
        std::error_code ec;
        fs::remove(m_dir / (key + std::string(kSuffix)), ec);
        m_disk -= size;
        // `key` refers into the front node, so the map entry goes before the node does.
        m_fileByKey.erase(key);
        m_files.pop_front();
    }
}

} // namespace brastel::server
