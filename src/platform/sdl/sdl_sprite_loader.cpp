#include "platform/sdl/sdl_sprite_loader.h"

#include <SDL_image.h>

#include "platform/log.h"

namespace brastel::sdl {

bool isSafeResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.size() > 512) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    for (char c : path)
        if (c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

SdlSpriteLoader::SdlSpriteLoader(SdlRenderBackend& backend, std::filesystem::path assetDir)
    : m_backend(backend), m_dir(std::move(assetDir)) {
    std::error_code ec;
    m_dirMissing = !std::filesystem::is_directory(m_dir, ec);
}

ui::SpriteRef SdlSpriteLoader::load(std::string_view path) {
    if (auto it = m_cache.find(path); it != m_cache.end()) return it->second;
    if (m_missing.find(path) != m_missing.end()) return nullptr;
    ui::SpriteRef sprite;
    if (!isSafeResourcePath(path)) {
        logWarning("artwork path \"" + std::string(path) + "\" is not a plain resource path; showing nothing");
    } else {
        const std::filesystem::path file = m_dir / (std::string(path) + ".png");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            if (!m_dirMissing)
                logWarning("no artwork for \"" + std::string(path) + "\" (looked for " + file.string() + ")");
        } else if (SDL_Surface* s = IMG_Load(file.string().c_str())) {
            sprite = m_backend.spriteFromSurface(std::string(path), s);
            SDL_FreeSurface(s);
        } else {
            logWarning("artwork " + file.string() + " cannot be read: " + IMG_GetError());
        }
    }
    if (!sprite) {
        m_missing.emplace(path);
        return nullptr;
    }
    m_cache.emplace(std::string(path), sprite);
    return sprite;
}

ui::SpriteRef SdlSpriteLoader::fromPixels(std::string key, int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return nullptr;
    // SDL only reads the pixels while the texture is made from the surface.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        logWarning("cannot make a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels: " + SDL_GetError());
        return nullptr;
    }
    ui::SpriteRef sprite = m_backend.spriteFromSurface(key, s);
    SDL_FreeSurface(s);
    if (!sprite) return nullptr;
    m_missing.erase(key);
    m_cache[std::move(key)] = sprite;
    return sprite;
}

void SdlSpriteLoader::releaseUnused() {
    std::erase_if(m_cache, [](const auto& kv) { return kv.second.use_count() == 1; });
}

} // namespace brastel::sdl
