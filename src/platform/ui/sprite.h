// Artwork by resource path. A sprite is shared by every view that shows it and
// stays loaded while anyone holds it; releaseUnused() lets go of the rest.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace brastel::ui {

// One loaded picture. Backends derive from it to carry their texture.
class Sprite {
public:
    Sprite(std::string path, int width, int height) : m_path(std::move(path)), m_width(width), m_height(height) {}
    virtual ~Sprite() = default;
    const std::string& path() const { return m_path; }
    // Pixel size of the artwork; an image view is this size at scale 1.
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    std::string m_path;
    int m_width;
    int m_height;
};

using SpriteRef = std::shared_ptr<Sprite>;

class SpriteLoader {
public:
    virtual ~SpriteLoader() = default;
    // The sprite for a resource path ("armor/body1/10000_1", no extension), or
    // nullptr when no artwork exists under it: the view then draws nothing.
    // A missing path is reported once, not on every frame.
    virtual SpriteRef load(std::string_view path) = 0;
    // A sprite made from `rgba` pixels (rows top first, four bytes each),
    // cached under `key` as a loaded one is, so an image view showing `key`
    // draws it (a picture's thumbnail). nullptr when the loader makes none.
    virtual SpriteRef fromPixels(std::string key, int width, int height, const uint8_t* rgba) = 0;
    // Drops every cached sprite no view holds any more.
    virtual void releaseUnused() = 0;
    // Number of sprites currently cached (for tests and logs).
    virtual size_t cachedCount() const = 0;
};

// The loader views resolve their paths with. The app installs the real one;
// with none installed every path resolves to no artwork.
SpriteLoader* spriteLoader();
void setSpriteLoader(SpriteLoader* loader);

// A loader for tests and benchmarks without artwork on disk: every path
// resolves to a sprite of a fixed size, except those listed as missing.
class FakeSpriteLoader final : public SpriteLoader {
public:
    explicit FakeSpriteLoader(int width = 256, int height = 256) : m_width(width), m_height(height) {}
    SpriteRef load(std::string_view path) override;
    // A sprite of the given size; the pixels are not kept.
    SpriteRef fromPixels(std::string key, int width, int height, const uint8_t* rgba) override;
    void releaseUnused() override;
    size_t cachedCount() const override { return m_cache.size(); }
    // Paths given here resolve to nullptr; sizes given here override the default.
    void setMissing(std::string path) { m_missing[std::move(path)] = true; }
    void setSize(std::string path, int w, int h) { m_sizes[std::move(path)] = {w, h}; }
    int loadCount() const { return m_loads; }

private:
    int m_width, m_height;
    int m_loads = 0;
    std::map<std::string, SpriteRef, std::less<>> m_cache;
    std::map<std::string, bool, std::less<>> m_missing;
    std::map<std::string, std::pair<int, int>, std::less<>> m_sizes;
};

} // namespace brastel::ui
