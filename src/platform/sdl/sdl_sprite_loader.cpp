/*
 * Finds the picture for a resource path and shares it through m_cache. A load tries the cache,
 * then the list of failed paths, then a decoded copy on disk, and last the PNG, whose pixels are
 * stored as a decoded copy for later loads. The decoded copy is optional at every step: when it
 * cannot be read or written, the PNG still supplies the picture. Failures are remembered as well,
 * so a path that failed is not tried again until fromPixels supplies a picture under the same key.
 */
#include "platform/sdl/sdl_sprite_loader.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>

#include "platform/log.h"

namespace brastel::sdl {

namespace {

// The head of a decoded artwork file; the stored pixels follow, rows of
// `region` top first, four bytes a pixel in `format`.
struct DecodedHead {
    // The struct is copied to and from the file as raw bytes, in the machine's own byte order, so
    // the order and sizes of the fields are the file format.
    char magic[8];
    uint32_t width, height, format;
    int32_t region[4]; // x, y, w, h of the pixels stored; all others are zero
    int32_t opaque[4]; // x0, y0, x1, y1 of those that show
    // Brings pngSize to offset 56, a multiple of 8, so the compiler adds no padding of its own.
    uint32_t reserved;
    uint64_t pngSize;
    int64_t pngTime; // the PNG's modification time, nanoseconds
};
static_assert(sizeof(DecodedHead) == 72);
constexpr char kDecodedMagic[8] = {'b', 'r', 's', 't', 'l', 'p', 'x', '1'};
constexpr std::string_view kDecodedSuffix = ".px";
// Larger artwork than this is taken for a damaged file.
constexpr uint32_t kLargestSide = 16384;

// Tells one state of a PNG from another without reading its contents.
struct PngStamp {
    uint64_t size = 0;
    int64_t time = 0;
};

bool stampOf(const std::filesystem::path& png, PngStamp* stamp) {
    struct stat st {};
    if (::stat(png.c_str(), &st) != 0) return false;
    stamp->size = uint64_t(st.st_size);
    stamp->time = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// Whether every pixel of `s` outside `r` is zero in all four bytes.
bool zeroOutside(const SDL_Surface* s, const SDL_Rect& r) {
    for (int y = 0; y < s->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        const bool inside = y >= r.y && y < r.y + r.h;
        for (int x = 0; x < s->w; ++x) {
            if (inside && x == r.x) {
                // Lands on the last column of `r`, and the loop's increment then leaves it: x = 4
                // and w = 3 continue at 7.
                x = r.x + r.w - 1;
                continue;
            }
            uint32_t v;
            std::memcpy(&v, row + size_t(x) * 4, 4);
            if (v != 0) return false;
        }
    }
    return true;
}

} // namespace

bool isSafeResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.size() > 512) return false;
    size_t start = 0;
    // The comparison includes the end itself, so "a/" yields an empty last part and is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 names, would
    // otherwise count as below 0x20 and be refused.
    for (char c : path)
        if (c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

SdlSpriteLoader::SdlSpriteLoader(SdlRenderBackend& backend, std::filesystem::path assetDir)
    : m_backend(backend), m_dir(std::move(assetDir)) {
    std::error_code ec;
    // Looked up once; a folder created later does not bring back the warnings for absent files.
    m_dirMissing = !std::filesystem::is_directory(m_dir, ec);
}

ui::SpriteRef SdlSpriteLoader::load(std::string_view path) {
    if (auto it = m_cache.find(path); it != m_cache.end()) return it->second;
    if (m_missing.find(path) != m_missing.end()) return nullptr;
    ui::SpriteRef sprite;
    // Must come before the path is joined to m_dir, since joining an absolute path would replace
    // the folder altogether.
    if (!isSafeResourcePath(path)) {
        logWarning("artwork path \"" + std::string(path) + "\" is not a plain resource path; showing nothing");
    } else {
        const std::filesystem::path file = m_dir / (std::string(path) + ".png");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            if (!m_dirMissing)
                logWarning("no artwork for \"" + std::string(path) + "\" (looked for " + file.string() + ")");
        } else if (!m_decodedDir.empty() && (sprite = loadDecoded(std::string(path), file))) {
            ++m_decodedHits;
        } else if (SDL_Surface* s = IMG_Load(file.string().c_str())) {
            ++m_pngDecodes;
            // Stored before SDL_FreeSurface, while the pixels still exist. The outcome is not
            // needed here, as the sprite is made from the same surface.
            if (!m_decodedDir.empty()) storeDecoded(std::string(path), file, s);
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

// Expects rows packed at width × 4 bytes, in R, G, B, A order. On failure a picture already cached
// under the key stays.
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
    // Replaces an earlier picture under this key, where emplace would keep it; views holding the
    // old one are unaffected. The key is moved here because this is its last use.
    m_cache[std::move(key)] = sprite;
    return sprite;
}

// Returns null for whatever keeps the copy from being used, and load() then decodes the PNG and
// writes the copy anew.
ui::SpriteRef SdlSpriteLoader::loadDecoded(const std::string& path, const std::filesystem::path& png) {
    PngStamp stamp;
    if (!stampOf(png, &stamp)) return nullptr;
    const std::filesystem::path file = m_decodedDir / (path + std::string(kDecodedSuffix));
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* map = MAP_FAILED;
    // The size test guards the copy of the head below, and also keeps a zero length from reaching
    // mmap, which would refuse it. The mapping outlives the descriptor closed next.
    if (::fstat(fd, &st) == 0 && size_t(st.st_size) >= sizeof(DecodedHead))
        map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return nullptr;
    DecodedHead head;
    std::memcpy(&head, map, sizeof head);
    const int32_t* r = head.region;
    // A file of other artwork, cut short or damaged is decoded afresh.
    const bool sound = std::memcmp(head.magic, kDecodedMagic, sizeof kDecodedMagic) == 0 &&
                       head.pngSize == stamp.size && head.pngTime == stamp.time && head.width > 0 &&
                       head.height > 0 && head.width <= kLargestSide && head.height <= kLargestSide &&
                       SdlRenderBackend::readableFormat(head.format) && r[0] >= 0 && r[1] >= 0 && r[2] > 0 &&
                       r[3] > 0 && int64_t(r[0]) + r[2] <= int64_t(head.width) &&
                       int64_t(r[1]) + r[3] <= int64_t(head.height) &&
                       uint64_t(st.st_size) == sizeof head + uint64_t(r[2]) * uint64_t(r[3]) * 4;
    ui::SpriteRef sprite;
    if (sound) {
        const SDL_Rect region{r[0], r[1], r[2], r[3]};
        const PixelBounds opaque{head.opaque[0], head.opaque[1], head.opaque[2], head.opaque[3]};
        // The pixels are unmapped straight after this call, so the pointer is good only while it
        // runs.
        sprite = m_backend.spriteFromPixels(path, int(head.width), int(head.height), head.format,
                                            static_cast<const uint8_t*>(map) + sizeof head, r[2] * 4, &opaque,
                                            &region);
    }
    ::munmap(map, size_t(st.st_size));
    return sprite;
}

void SdlSpriteLoader::storeDecoded(const std::string& path, const std::filesystem::path& png, SDL_Surface* decoded) {
    PngStamp stamp;
    // Surfaces that need locking are passed over because their pixels are read directly below.
    if (!SdlRenderBackend::readableFormat(decoded->format->format) || SDL_MUSTLOCK(decoded) || !stampOf(png, &stamp))
        return;
    const PixelBounds opaque = opaqueBounds(static_cast<const uint8_t*>(decoded->pixels), decoded->pitch, decoded->w,
                                            decoded->h);
    // The shown part and one pixel around it, which a scaled copy samples
    // too; the whole picture when anything else is not zero.
    SDL_Rect region{0, 0, 1, 1};
    if (!opaque.empty()) {
        const int x0 = std::max(0, opaque.x0 - 1), y0 = std::max(0, opaque.y0 - 1);
        // Bounds of 5 to 9 in a picture 12 wide give x 4 and width 6; in one 9 wide the right edge
        // is clipped and the width is 5.
        region = {x0, y0, std::min(decoded->w, opaque.x1 + 1) - x0, std::min(decoded->h, opaque.y1 + 1) - y0};
    }
    // Catches colour left under zero alpha, which a cropped file would lose.
    if (!zeroOutside(decoded, region)) region = {0, 0, decoded->w, decoded->h};
    DecodedHead head{};
    std::memcpy(head.magic, kDecodedMagic, sizeof kDecodedMagic);
    head.width = uint32_t(decoded->w);
    head.height = uint32_t(decoded->h);
    head.format = decoded->format->format;
    const int32_t regionFields[4] = {region.x, region.y, region.w, region.h};
    const int32_t opaqueFields[4] = {opaque.x0, opaque.y0, opaque.x1, opaque.y1};
    std::memcpy(head.region, regionFields, sizeof regionFields);
    std::memcpy(head.opaque, opaqueFields, sizeof opaqueFields);
    head.pngSize = stamp.size;
    head.pngTime = stamp.time;

    const std::filesystem::path file = m_decodedDir / (path + std::string(kDecodedSuffix));
    std::error_code ec;
    // An error here needs no test of its own, as opening the file below then fails.
    std::filesystem::create_directories(file.parent_path(), ec);
    // Written aside under a name no other writer uses, then renamed: a
    // reader sees the whole file or none.
    static std::atomic<unsigned> written{0};
    // The process id separates processes and the counter separates writes within one. The name
    // stays in the same folder, so the rename never crosses file systems.
    const std::filesystem::path part =
        file.string() + ".part." + std::to_string(::getpid()) + "." + std::to_string(written++);
    bool ok = false;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&head), sizeof head);
        // Rows are written without the surface's padding, which is why loadDecoded passes r[2] * 4
        // as the pitch.
        for (int y = region.y; out && y < region.y + region.h; ++y)
            out.write(static_cast<const char*>(decoded->pixels) + size_t(y) * size_t(decoded->pitch) +
                          size_t(region.x) * 4,
                      std::streamsize(region.w) * 4);
        // Flushed before the result is taken, so that a full disk shows up here. The stream then
        // closes at the end of the block, ahead of the rename.
        ok = bool(out.flush());
    }
    if (ok) std::filesystem::rename(part, file, ec);
    if (!ok || ec) {
        std::filesystem::remove(part, ec);
        if (!m_storeWarned)
            logWarning("cannot keep decoded artwork in " + m_decodedDir.string() + "; pictures are decoded each time");
        m_storeWarned = true;
    }
}

void SdlSpriteLoader::releaseUnused() {
    // A count of 1 means the cache is the sole holder. Pictures from fromPixels go too, and a
    // later load() of their key looks for a PNG.
    std::erase_if(m_cache, [](const auto& kv) { return kv.second.use_count() == 1; });
}

} // namespace brastel::sdl
