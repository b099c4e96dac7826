#include "platform/sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include <fontconfig/fontconfig.h>

#include "platform/log.h"
#include "platform/sdl/sdl_scaled_copy.h"

namespace brastel::sdl {

// Our vertex is handed to SDL as is.
static_assert(sizeof(ui::Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(ui::Vertex, pos) == offsetof(SDL_Vertex, position));
static_assert(offsetof(ui::Vertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(ui::Vertex, uv) == offsetof(SDL_Vertex, tex_coord));

namespace {
// Text textures unused for this many frames are dropped; a scene's texts
// are drawn every frame they are shown, so only stale strings go.
constexpr uint64_t kTextKeepFrames = 120;
constexpr size_t kTextCacheSoftLimit = 512;

// SDL 2.26's software rasteriser multiplies texel coordinates by the
// triangle's area in 32-bit integers: a large sprite drawn large (the 1400 ×
// 2000 body layers at figure scale) overflows and one triangle of the quad
// samples the texture shifted. Measured: garbling starts near texel × area ≈
// 2^31 / 4; triangles are split until they stay 4× below that.
constexpr double kTexelAreaLimit = 2147483648.0 / 16.0;
constexpr int kMaxSplitDepth = 8;

double triangleArea(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    const double cross = (static_cast<double>(b.position.x) - a.position.x) * (c.position.y - a.position.y) -
                         (static_cast<double>(c.position.x) - a.position.x) * (b.position.y - a.position.y);
    return std::fabs(cross) / 2;
}

SDL_Vertex midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
    auto mix = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((x + y + 1) / 2); };
    return {{(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2},
            {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b), mix(a.color.a, b.color.a)},
            {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2}};
}

// Appends the triangle, cut into four at its edge midpoints as often as
// needed to stay under the limit. Shared edges keep identical vertices, so
// the pieces meet without seams.
void splitInto(std::vector<SDL_Vertex>& out, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c,
               double maxTexel, int depth) {
    if (depth >= kMaxSplitDepth || triangleArea(a, b, c) * maxTexel <= kTexelAreaLimit) {
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
        return;
    }
    const SDL_Vertex ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
    splitInto(out, a, ab, ca, maxTexel, depth + 1);
    splitInto(out, ab, b, bc, maxTexel, depth + 1);
    splitInto(out, ca, bc, c, maxTexel, depth + 1);
    splitInto(out, ab, bc, ca, maxTexel, depth + 1);
}
// The font for the scripts DejaVu lacks: Noto Sans CJK JP (fonts-noto-cjk)
// has the kana and kanji, and Latin letters, digits and punctuation too.
constexpr const char* kFallbackPattern = "Noto Sans CJK JP:style=Regular";
constexpr const char* kFallbackBoldPattern = "Noto Sans CJK JP:style=Bold";
constexpr float kFallbackScale = 0.8f;

struct FontFace {
    std::string path;
    int index = 0; // the face within a collection (.ttc)
};

// The file of the face fontconfig finds for `pattern`, only when it is the
// family asked for (fontconfig answers every pattern with some font).
std::optional<FontFace> findFontFace(const char* pattern) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return std::nullopt;
    std::optional<FontFace> out;
    FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (want) {
        FcConfigSubstitute(config, want, FcMatchPattern);
        FcDefaultSubstitute(want);
        FcResult result = FcResultNoMatch;
        if (FcPattern* got = FcFontMatch(config, want, &result)) {
            FcChar8* family = nullptr;
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(got, FC_FAMILY, 0, &family) == FcResultMatch &&
                FcPatternGetString(got, FC_FILE, 0, &file) == FcResultMatch &&
                std::strncmp(reinterpret_cast<const char*>(family), pattern, std::strcspn(pattern, ":")) == 0) {
                FcPatternGetInteger(got, FC_INDEX, 0, &index);
                out = FontFace{reinterpret_cast<const char*>(file), index};
            }
            FcPatternDestroy(got);
        }
        FcPatternDestroy(want);
    }
    FcConfigDestroy(config);
    return out;
}

// The code points of UTF-8 text; a malformed byte reads as U+FFFD.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto t = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            ok = ok && (t & 0xC0) == 0x80;
            c = (c << 6) | (t & 0x3F);
        }
        out += ok ? c : U'\uFFFD';
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
}

bool providesAll(TTF_Font* f, std::string_view utf8) {
    for (char32_t c : decodeUtf8(utf8))
        if (c != '\n' && !TTF_GlyphIsProvided32(f, c)) return false;
    return true;
}

} // namespace

PixelBounds opaqueBounds(const uint8_t* pixels, int pitch, int width, int height) {
    PixelBounds b{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + size_t(y) * size_t(pitch);
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x) {
            if (row[size_t(x) * 4 + 3] == 0) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        b.x0 = std::min(b.x0, first);
        b.x1 = std::max(b.x1, last + 1);
        b.y0 = std::min(b.y0, y);
        b.y1 = y + 1;
    }
    return b.empty() ? PixelBounds{} : b;
}

TextureSprite::TextureSprite(std::string path, SDL_Texture* texture, int w, int h, std::shared_ptr<bool> rendererAlive,
                             bool readable, PixelBounds opaque)
    : Sprite(std::move(path), w, h), m_texture(texture), m_rendererAlive(std::move(rendererAlive)),
      m_readable(readable), m_opaque(opaque) {}

TextureSprite::~TextureSprite() {
    if (m_texture && m_rendererAlive && *m_rendererAlive) SDL_DestroyTexture(m_texture);
}

SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer, std::string fontPath, std::string boldFontPath)
    : m_renderer(renderer), m_fontPath(std::move(fontPath)), m_boldFontPath(std::move(boldFontPath)) {
    if (TTF_WasInit() == 0) {
        if (TTF_Init() != 0) {
            logWarning(std::string("text cannot be drawn: SDL_ttf failed to start: ") + TTF_GetError());
            m_fontOk = false;
        } else {
            m_ttfInitialised = true;
        }
    }
    // Looked up once per process: fontconfig reads its whole cache to answer.
    static const std::optional<FontFace> kFallback[2] = {findFontFace(kFallbackPattern),
                                                         findFontFace(kFallbackBoldPattern)};
    for (int bold = 0; bold < 2; ++bold) {
        if (const auto& face = kFallback[bold]) {
            m_fallbackPath[bold] = face->path;
            m_fallbackIndex[bold] = face->index;
        }
    }
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    m_software = SDL_GetRendererInfo(m_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderBackend::~SdlRenderBackend() {
    m_textCache.clear();
    for (Scratch& s : m_scratch)
        if (s.texture) SDL_DestroyTexture(s.texture);
    for (auto* fonts : {&m_fonts, &m_fallbackFonts}) {
        for (auto& [key, f] : *fonts)
            if (f) TTF_CloseFont(f);
        fonts->clear();
    }
    if (m_ttfInitialised) TTF_Quit();
    *m_alive = false;
}

bool SdlRenderBackend::readableFormat(uint32_t format) {
    return format == SDL_PIXELFORMAT_RGBA32 || format == SDL_PIXELFORMAT_ARGB8888;
}

ui::SpriteRef SdlRenderBackend::spriteFromPixels(std::string path, int width, int height, uint32_t format,
                                                 const void* pixels, int pitch, const PixelBounds* opaque,
                                                 const SDL_Rect* region) {
    if (!m_software || !readableFormat(format) || width <= 0 || height <= 0) return nullptr;
    if (region && (region->x < 0 || region->y < 0 || region->w <= 0 || region->h <= 0 ||
                   region->x + region->w > width || region->y + region->h > height))
        return nullptr;
    if (region && !opaque) return nullptr;
    // A streaming texture of the pixels' own format holds them as a static
    // one made from the same surface would, and can be read back. The
    // software renderer's textures start zeroed, so only `region` is copied.
    SDL_Texture* tex = SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!tex || SDL_UpdateTexture(tex, region, pixels, pitch) != 0) {
        logWarning("cannot make a texture for \"" + path + "\": " + SDL_GetError());
        if (tex) SDL_DestroyTexture(tex);
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    const PixelBounds bounds =
        opaque ? *opaque : opaqueBounds(static_cast<const uint8_t*>(pixels), pitch, width, height);
    return std::make_shared<TextureSprite>(std::move(path), tex, width, height, m_alive, true, bounds);
}

ui::SpriteRef SdlRenderBackend::spriteFromSurface(std::string path, SDL_Surface* surface) {
    if (!surface) return nullptr;
    if (m_software && readableFormat(surface->format->format) && !SDL_MUSTLOCK(surface))
        return spriteFromPixels(std::move(path), surface->w, surface->h, surface->format->format, surface->pixels,
                                surface->pitch);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(m_renderer, surface);
    if (!tex) {
        logWarning("cannot make a texture for \"" + path + "\": " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    // Sprites are drawn at every scale from a phone to a 4K window: linear
    // filtering keeps thin lines whole where nearest sampling would drop or
    // double rows. Texts are drawn texel for pixel, where both agree.
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    return std::make_shared<TextureSprite>(std::move(path), tex, surface->w, surface->h, m_alive);
}

ui::IntSize SdlRenderBackend::outputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return {w, h};
}

void SdlRenderBackend::beginFrame(ui::Rgba clear) {
    ++m_frame;
    SDL_RenderSetClipRect(m_renderer, nullptr);
    const ui::Color8 c = ui::Color8::from(clear);
    SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(m_renderer);
}

void SdlRenderBackend::endFrame() {
    SDL_RenderSetClipRect(m_renderer, nullptr);
    if (m_textCache.size() < kTextCacheSoftLimit && m_frame % 60 != 0) return;
    std::erase_if(m_textCache, [this](const auto& kv) {
        return kv.second.sprite.use_count() == 1 && m_frame - kv.second.lastFrame > kTextKeepFrames;
    });
}

void SdlRenderBackend::drawTriangles(const ui::Sprite* texture, std::span<const ui::Vertex> vertices,
                                     std::span<const int> indices) {
    SDL_Texture* tex = nullptr;
    const TextureSprite* sprite = nullptr;
    if (texture) {
        // A sprite of another backend (a test's fake, a renderer since
        // destroyed) has no texture here: draw nothing rather than misuse it.
        sprite = dynamic_cast<const TextureSprite*>(texture);
        if (!sprite || !sprite->drawableWith(m_alive)) return;
        tex = sprite->texture();
    }
    const auto* v = reinterpret_cast<const SDL_Vertex*>(vertices.data());
    if (m_originX != 0 || m_originY != 0) {
        m_shifted.assign(v, v + vertices.size());
        for (SDL_Vertex& s : m_shifted) {
            s.position.x -= float(m_originX);
            s.position.y -= float(m_originY);
        }
        v = m_shifted.data();
    }
    if (m_software && tex && m_quadCopies && vertices.size() == 4 && copyQuad(*sprite, v, indices)) return;
    if (m_software && tex) {
        const double maxTexel = std::max(texture->width(), texture->height());
        bool tooLarge = false;
        for (size_t i = 0; i + 2 < indices.size() && !tooLarge; i += 3)
            tooLarge = triangleArea(v[indices[i]], v[indices[i + 1]], v[indices[i + 2]]) * maxTexel > kTexelAreaLimit;
        if (tooLarge) {
            m_split.clear();
            for (size_t i = 0; i + 2 < indices.size(); i += 3)
                splitInto(m_split, v[indices[i]], v[indices[i + 1]], v[indices[i + 2]], maxTexel, 0);
            SDL_RenderGeometry(m_renderer, tex, m_split.data(), static_cast<int>(m_split.size()), nullptr, 0);
            return;
        }
    }
    SDL_RenderGeometry(m_renderer, tex, v, static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

bool SdlRenderBackend::copyQuad(const TextureSprite& sprite, const SDL_Vertex* v, std::span<const int> indices) {
    SDL_Texture* tex = sprite.texture();
    // Only the quad an image view emits: corners bottom-left, bottom-right,
    // top-right, top-left of the texture, in two triangles 0-1-2 and 0-2-3.
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    if (indices.size() != 6 || !std::equal(indices.begin(), indices.end(), kQuad)) return false;
    const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i)
        if (v[i].tex_coord.x != uv[i].x || v[i].tex_coord.y != uv[i].y) return false;
    for (int i = 1; i < 4; ++i)
        if (std::memcmp(&v[i].color, &v[0].color, sizeof(SDL_Color)) != 0) return false;
    // Edges along the pixel axes, texture x along screen x (no quarter turn).
    constexpr float kEps = 1e-3f;
    auto same = [](float a, float b) { return std::fabs(a - b) < kEps; };
    if (!same(v[0].position.y, v[1].position.y) || !same(v[2].position.y, v[3].position.y) ||
        !same(v[0].position.x, v[3].position.x) || !same(v[1].position.x, v[2].position.x))
        return false;
    const float x0 = v[0].position.x, x1 = v[1].position.x;
    const float yBottom = v[0].position.y, yTop = v[3].position.y; // of the texture's rows
    if (same(x0, x1) || same(yBottom, yTop)) return true; // nothing to draw
    int flip = SDL_FLIP_NONE;
    if (x1 < x0) flip |= SDL_FLIP_HORIZONTAL;
    if (yBottom < yTop) flip |= SDL_FLIP_VERTICAL;
    const SDL_FRect dst{std::min(x0, x1), std::min(yBottom, yTop), std::fabs(x1 - x0), std::fabs(yBottom - yTop)};
    const SDL_Color c = v[0].color;
    if (sprite.readable() && stretchCopy(sprite, dst, flip, c)) return true;
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    const int rc = flip == SDL_FLIP_NONE
                       ? SDL_RenderCopyF(m_renderer, tex, nullptr, &dst)
                       : SDL_RenderCopyExF(m_renderer, tex, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    return rc == 0;
}

SDL_Texture* SdlRenderBackend::scratch(uint32_t format, int w, int h) {
    Scratch& s = m_scratch[format == SDL_PIXELFORMAT_ARGB8888 ? 1 : 0];
    if (s.texture && s.w >= w && s.h >= h) return s.texture;
    if (s.texture) SDL_DestroyTexture(s.texture);
    s.w = std::max(w, s.w);
    s.h = std::max(h, s.h);
    s.texture = SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_STREAMING, s.w, s.h);
    if (!s.texture) s.w = s.h = 0;
    else SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
    return s.texture;
}

bool SdlRenderBackend::stretchCopy(const TextureSprite& sprite, const SDL_FRect& dst, int flip, SDL_Color tint) {
    // The destination in whole pixels as SDL's software renderer takes a
    // copy's rectangle: each value cut toward zero.
    const int x = int(dst.x), y = int(dst.y), w = int(dst.w), h = int(dst.h);
    if (w <= 0 || h <= 0) return false;
    // A copy at the sprite's own size is one blit in SDL already; a mirrored
    // one is mirrored in the sprite's format, not the one used below.
    if (w == sprite.width() && h == sprite.height()) return false;
    // SDL scales a copy that a clip rectangle cuts into by other positions.
    // Rectangles in the target's own pixels only: no render scale or moved
    // viewport (which a logical size sets too; the backend sets neither,
    // and SDL would map the rectangle first).
    float scaleX = 1, scaleY = 1;
    SDL_Rect viewport{};
    SDL_RenderGetScale(m_renderer, &scaleX, &scaleY);
    SDL_RenderGetViewport(m_renderer, &viewport);
    if (scaleX != 1 || scaleY != 1 || viewport.x != 0 || viewport.y != 0) return false;
    if (SDL_RenderIsClipEnabled(m_renderer)) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(m_renderer, &clip);
        if (x < clip.x || y < clip.y || x + w > clip.x + clip.w || y + h > clip.y + clip.h) return false;
    }
    int targetW = 0, targetH = 0;
    if (SDL_Texture* target = SDL_GetRenderTarget(m_renderer))
        SDL_QueryTexture(target, nullptr, nullptr, &targetW, &targetH);
    else
        SDL_GetRendererOutputSize(m_renderer, &targetW, &targetH);
    const bool mirrorX = (flip & SDL_FLIP_HORIZONTAL) != 0, mirrorY = (flip & SDL_FLIP_VERTICAL) != 0;
    // The destination pixels that are on the target and sample a pixel of
    // the sprite that shows; all others blend to nothing.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    std::vector<StretchTap> columns = stretchTaps(sprite.width(), w, x0 - x, std::min(x + w, targetW) - x, mirrorX);
    std::vector<StretchTap> rows = stretchTaps(sprite.height(), h, y0 - y, std::min(y + h, targetH) - y, mirrorY);
    const PixelBounds& shown = sprite.opaque();
    // Drops the taps at either end that sample only outside [from, to);
    // the first pixel kept moves by as many as went from the front.
    auto trim = [](std::vector<StretchTap>& taps, int& first, int from, int to) {
        auto misses = [&](const StretchTap& t) { return t.first + t.next < from || t.first >= to; };
        size_t a = 0, b = taps.size();
        while (a < b && misses(taps[a])) ++a;
        while (b > a && misses(taps[b - 1])) --b;
        taps.erase(taps.begin() + std::ptrdiff_t(b), taps.end());
        taps.erase(taps.begin(), taps.begin() + std::ptrdiff_t(a));
        first += int(a);
    };
    trim(columns, x0, shown.x0, shown.x1);
    trim(rows, y0, shown.y0, shown.y1);
    if (columns.empty() || rows.empty()) return true;

    SDL_Texture* source = sprite.texture();
    uint32_t format = 0;
    SDL_QueryTexture(source, &format, nullptr, nullptr, nullptr);
    const uint32_t through = flip != SDL_FLIP_NONE ? uint32_t(SDL_PIXELFORMAT_ARGB8888) : format;
    SDL_Texture* out = scratch(through, int(columns.size()), int(rows.size()));
    if (!out) return false;
    // The scratch texture is drawn from by a copy still queued: run it first.
    SDL_RenderFlush(m_renderer);
    void* pixels = nullptr;
    void* outPixels = nullptr;
    int pitch = 0, outPitch = 0;
    const SDL_Rect outRect{0, 0, int(columns.size()), int(rows.size())};
    // The software renderer's lock hands out the texture's own pixels, so
    // a sprite's are read through it (other renderers may give a blank
    // buffer; this path is taken on the software renderer only).
    if (SDL_LockTexture(source, nullptr, &pixels, &pitch) != 0) return false;
    if (SDL_LockTexture(out, &outRect, &outPixels, &outPitch) != 0) {
        SDL_UnlockTexture(source);
        return false;
    }
    stretchInto({static_cast<const uint8_t*>(pixels), pitch, sprite.width(), sprite.height()}, columns, rows,
                static_cast<uint8_t*>(outPixels), outPitch, through != format);
    SDL_UnlockTexture(out);
    SDL_UnlockTexture(source);
    SDL_SetTextureColorMod(out, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(out, tint.a);
    const SDL_Rect to{x0, y0, outRect.w, outRect.h};
    ++m_stretchedCopies;
    return SDL_RenderCopy(m_renderer, out, &outRect, &to) == 0;
}

TTF_Font* SdlRenderBackend::font(int pixelSize, bool bold) {
    if (!m_fontOk) return nullptr;
    auto key = std::make_pair(pixelSize, bold);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont((bold ? m_boldFontPath : m_fontPath).c_str(), pixelSize);
    if (!f && bold) f = TTF_OpenFont(m_fontPath.c_str(), pixelSize);
    if (!f) {
        if (!m_fontWarned)
            logWarning("texts are not shown: the font " + m_fontPath +
                       " cannot be opened (install fonts-dejavu-core): " + TTF_GetError());
        m_fontWarned = true;
        m_fontOk = false;
        return nullptr;
    }
    m_fonts[key] = f;
    return f;
}

TTF_Font* SdlRenderBackend::fallbackFont(int pixelSize, bool bold) {
    const std::string& path = m_fallbackPath[bold ? 1 : 0];
    if (path.empty()) return bold ? fallbackFont(pixelSize, false) : nullptr;
    auto key = std::make_pair(pixelSize, bold);
    if (auto it = m_fallbackFonts.find(key); it != m_fallbackFonts.end()) return it->second;
    // Noto CJK's lines are a quarter taller than DejaVu's at one size; at
    // four fifths of it a Japanese line is as tall as a Latin one and its
    // kanji stand as high as capitals, so a text fits the room laid out for
    // the English one.
    const int size = std::max(1, static_cast<int>(std::lround(pixelSize * kFallbackScale)));
    TTF_Font* f = TTF_OpenFontIndex(path.c_str(), size, m_fallbackIndex[bold ? 1 : 0]);
    if (!f) logWarning("the font " + path + " cannot be opened: " + TTF_GetError());
    m_fallbackFonts[key] = f; // a failure is remembered too: it is not retried every frame
    return f;
}

std::u32string SdlRenderBackend::missingGlyphs(std::string_view utf8, bool bold) {
    std::u32string missing;
    TTF_Font* f = font(32, bold);
    TTF_Font* fb = fallbackFont(32, bold);
    for (char32_t c : decodeUtf8(utf8)) {
        if (c == '\n') continue;
        const bool has = (f && TTF_GlyphIsProvided32(f, c)) || (fb && TTF_GlyphIsProvided32(fb, c));
        if (!has && missing.find(c) == std::u32string::npos) missing += c;
    }
    return missing;
}

ui::SpriteRef SdlRenderBackend::renderText(std::string_view utf8, const ui::TextStyle& style) {
    const int px = static_cast<int>(style.pixelSize);
    std::string key = std::to_string(px) + (style.bold ? "b" : "r") + std::to_string(static_cast<int>(style.align)) +
                      'w' + std::to_string(style.wrapWidth) + '|' + std::string(utf8);
    if (auto it = m_textCache.find(key); it != m_textCache.end()) {
        it->second.lastFrame = m_frame;
        return it->second.sprite;
    }
    TTF_Font* f = font(px, style.bold);
    if (!f || utf8.empty()) return nullptr;
    if (!providesAll(f, utf8))
        if (TTF_Font* fb = fallbackFont(px, style.bold); fb && providesAll(fb, utf8)) f = fb;
    TTF_SetFontWrappedAlign(f, style.align == ui::TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : style.align == ui::TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                     : TTF_WRAPPED_ALIGN_CENTER);
    const std::string text(utf8);
    // Wrap length 0: lines break only at "\n".
    SDL_Surface* s =
        TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, std::max(0, style.wrapWidth));
    if (!s) return nullptr;
    ui::SpriteRef sprite = spriteFromSurface("text:" + text, s);
    SDL_FreeSurface(s);
    if (sprite) m_textCache[std::move(key)] = {sprite, m_frame};
    return sprite;
}

void SdlRenderBackend::setClip(const ui::Rect& r) {
    if (r.w <= 0 && r.h <= 0 && r.x == 0 && r.y == 0) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    // A degenerate clip (nothing may show) still has to clip everything:
    // SDL treats a 0-size rectangle as "clip off", so use one pixel off-target.
    SDL_Rect c{static_cast<int>(r.x) - m_originX, static_cast<int>(r.y) - m_originY, static_cast<int>(r.w),
               static_cast<int>(r.h)};
    if (c.w <= 0 || c.h <= 0) c = {-10, -10, 1, 1};
    SDL_RenderSetClipRect(m_renderer, &c);
}

} // namespace brastel::sdl
