// Sprites from PNG files: resource path "armor/body1/10000_1" is the file
// <asset dir>/armor/body1/10000_1.png. Loaded once, shared, kept while any
// view holds them; releaseUnused() frees the rest. A path with no file gives
// no artwork and one warning per path.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/sprite.h"

namespace brastel::sdl {

class SdlSpriteLoader final : public ui::SpriteLoader {
public:
    SdlSpriteLoader(SdlRenderBackend& backend, std::filesystem::path assetDir);

    ui::SpriteRef load(std::string_view path) override;
    ui::SpriteRef fromPixels(std::string key, int width, int height, const uint8_t* rgba) override;
    void releaseUnused() override;
    size_t cachedCount() const override { return m_cache.size(); }

    const std::filesystem::path& assetDir() const { return m_dir; }

    // Keeps each piece of artwork decoded in `dir` once it has been read, as
    // the software renderer's pixels (only the part around what shows when
    // everything else is zero), so a later load, by this process or another
    // one sharing the folder, maps the pixels instead of decoding the PNG.
    // A file is written aside and renamed into place, and names the size
    // and time of the PNG it came from: artwork changed since is decoded
    // afresh. Empty: none (the default).
    void setDecodedCache(std::filesystem::path dir) { m_decodedDir = std::move(dir); }
    // Loads that mapped a decoded file, and those that decoded a PNG.
    size_t decodedHits() const { return m_decodedHits; }
    size_t pngDecodes() const { return m_pngDecodes; }
    // Paths asked for that had no artwork, for the headless driver's report.
    const std::set<std::string, std::less<>>& missing() const { return m_missing; }

private:
    SdlRenderBackend& m_backend;
    std::filesystem::path m_dir;
    std::map<std::string, ui::SpriteRef, std::less<>> m_cache;
    std::set<std::string, std::less<>> m_missing;
    // With no asset folder at all, one warning (given by whoever chose the
    // folder) says it; each path then fails quietly.
    bool m_dirMissing = false;
    std::filesystem::path m_decodedDir;
    size_t m_decodedHits = 0, m_pngDecodes = 0;
    bool m_storeWarned = false;
    ui::SpriteRef loadDecoded(const std::string& path, const std::filesystem::path& png);
    void storeDecoded(const std::string& path, const std::filesystem::path& png, SDL_Surface* decoded);
};

// Whether a resource path is safe to turn into a file name: relative, no
// "..", no backslashes or NULs. Paths come from the catalogue and from
// designs downloaded from the server, so they are outside input.
bool isSafeResourcePath(std::string_view path);

} // namespace brastel::sdl
