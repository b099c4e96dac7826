/*
 * Keeps a plain, non-owning pointer to the current loader, and fills a loader's cache with sprites
 * that carry only a key and a size.
 */
#include "platform/ui/sprite.h"

namespace brastel::ui {

namespace {
SpriteLoader* g_loader = nullptr;
}

SpriteLoader* spriteLoader() { return g_loader; }
void setSpriteLoader(SpriteLoader* loader) { g_loader = loader; }

SpriteRef FakeSpriteLoader::load(std::string_view path) {
    // Checked before the cache, so a path marked missing after it was loaded still gives nullptr.
    if (m_missing.find(path) != m_missing.end()) return nullptr;
    if (auto it = m_cache.find(path); it != m_cache.end()) return it->second;
    ++m_loads;
    int w = m_width, h = m_height;
    if (auto it = m_sizes.find(path); it != m_sizes.end()) std::tie(w, h) = it->second;
    auto s = std::make_shared<Sprite>(std::string(path), w, h);
    m_cache.emplace(std::string(path), s);
    return s;
}

SpriteRef FakeSpriteLoader::fromPixels(std::string key, int width, int height, const uint8_t*) {
    if (width <= 0 || height <= 0) return nullptr;
    auto s = std::make_shared<Sprite>(key, width, height);
    // Replaces a sprite already under this key; its holders keep the old one.
    m_cache[std::move(key)] = s;
    return s;
}

void FakeSpriteLoader::releaseUnused() {
    // A count of 1 is the cache's own reference.
    std::erase_if(m_cache, [](const auto& kv) { return kv.second.use_count() == 1; });
}

} // namespace brastel::ui
