// The view tree's renderer over SDL_Renderer: every image is one
// SDL_RenderGeometry call (any affine, tint as vertex colour, alpha
// blending); text is rendered with SDL_ttf into cached textures.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/ui/render_backend.h"

namespace brastel::sdl {

// Default font: DejaVu Sans from fonts-dejavu-core.
inline constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDefaultBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The pixels of a picture that are not wholly transparent: columns [x0, x1)
// of rows [y0, y1); empty when every pixel is.
struct PixelBounds {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};
// Of 32-bit pixels whose fourth byte is alpha.
PixelBounds opaqueBounds(const uint8_t* pixels, int pitch, int width, int height);

// A sprite backed by a texture of one renderer. The texture goes with the
// last holder, or with the renderer if that goes first. On the software
// renderer the texture's pixels can be read (`readable`), and the sprite
// knows which of them show.
class TextureSprite final : public ui::Sprite {
public:
    TextureSprite(std::string path, SDL_Texture* texture, int w, int h, std::shared_ptr<bool> rendererAlive,
                  bool readable = false, PixelBounds opaque = {});
    ~TextureSprite() override;
    SDL_Texture* texture() const { return m_texture; }
    bool readable() const { return m_readable; }
    const PixelBounds& opaque() const { return m_opaque; }
    // Whether the texture belongs to the renderer holding this token and
    // that renderer still exists.
    bool drawableWith(const std::shared_ptr<bool>& rendererAlive) const {
        return m_rendererAlive == rendererAlive && *m_rendererAlive;
    }

private:
    SDL_Texture* m_texture;
    std::shared_ptr<bool> m_rendererAlive;
    bool m_readable;
    PixelBounds m_opaque;
};

class SdlRenderBackend final : public ui::RenderBackend {
public:
    // `renderer` stays owned by the caller and must outlive this backend.
    explicit SdlRenderBackend(SDL_Renderer* renderer, std::string fontPath = kDefaultFont,
                              std::string boldFontPath = kDefaultBoldFont);
    ~SdlRenderBackend() override;
    SdlRenderBackend(const SdlRenderBackend&) = delete;
    SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

    SDL_Renderer* renderer() const { return m_renderer; }
    // Handed to every texture made for this renderer.
    const std::shared_ptr<bool>& aliveToken() const { return m_alive; }
    // Wraps a surface into a sprite of this renderer (nullptr on failure).
    ui::SpriteRef spriteFromSurface(std::string path, SDL_Surface* surface);
    // A sprite from 32-bit pixels in `format` (RGBA32 or ARGB8888, as SDL
    // names them), copied; `opaque` when the caller knows it already. With
    // `region`, `pixels` hold only that part and every other pixel is zero.
    ui::SpriteRef spriteFromPixels(std::string path, int width, int height, uint32_t format, const void* pixels,
                                   int pitch, const PixelBounds* opaque = nullptr, const SDL_Rect* region = nullptr);
    // Whether sprites in `format` are drawn by the one-pass scaled copy.
    static bool readableFormat(uint32_t format);

    ui::IntSize outputSize() const override;
    void beginFrame(ui::Rgba clear) override;
    void endFrame() override;
    void drawTriangles(const ui::Sprite* texture, std::span<const ui::Vertex> vertices,
                       std::span<const int> indices) override;
    ui::SpriteRef renderText(std::string_view utf8, const ui::TextStyle& style) override;
    void setClip(const ui::Rect& pixels) override;

    // Software rendering: an axis-aligned, evenly tinted sprite quad (the
    // figure's layers unless the figure is turned) is copied as a scaled
    // blit, which SDL's software renderer does markedly faster than
    // rasterising its two triangles (bench/ui: 1.3× to 1.7× for a frame of
    // unturned views, half of them mirrored). On by default; off for
    // comparisons.
    void setQuadCopies(bool on) { m_quadCopies = on; }
    bool quadCopies() const { return m_quadCopies; }
    // Scaled copies drawn in one pass so far (the others were SDL's own).
    size_t stretchedCopies() const { return m_stretchedCopies; }

    // Vertices and clips come in the pixels of a larger picture whose pixel
    // (x, y) is the target's top-left. Each is moved by whole pixels after it
    // has been placed, which is exact in floating point, so a piece drawn
    // this way has the very pixels of that part of the whole picture (moving
    // the transform instead rounds differently, and a part whose edge falls
    // on a whole pixel lands one pixel off).
    void setPixelOrigin(int x, int y) {
        m_originX = x;
        m_originY = y;
    }

    // False when no font could be opened (texts then draw nothing).
    bool fontAvailable() const { return m_fontOk; }
    // The characters of `utf8` that neither the font nor its fallback has a
    // glyph for (they would show as boxes); line breaks count as present.
    std::u32string missingGlyphs(std::string_view utf8, bool bold);
    // Whether the fallback font for the scripts DejaVu lacks (Japanese) was
    // found through fontconfig.
    bool fallbackAvailable() const { return !m_fallbackPath[0].empty(); }
    size_t cachedTextCount() const { return m_textCache.size(); }

private:
    TTF_Font* font(int pixelSize, bool bold);
    // The fallback face at a pixel size, or nullptr when there is none.
    TTF_Font* fallbackFont(int pixelSize, bool bold);

    // Software rendering only: see splitLargeTriangles in the .cpp.
    bool m_software = false;
    bool m_quadCopies = true;
    bool copyQuad(const TextureSprite& sprite, const SDL_Vertex* v, std::span<const int> indices);
    // The scaled copy done in one pass (sdl_scaled_copy.h); false when SDL
    // is to draw it instead.
    bool stretchCopy(const TextureSprite& sprite, const SDL_FRect& dst, int flip, SDL_Color tint);
    // Scratch textures the stretched pixels go through, by format: the
    // sprite's own for an upright copy, ARGB8888 for a mirrored one (the
    // format SDL mirrors in, which decides how it blends).
    struct Scratch {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    Scratch m_scratch[2];
    size_t m_stretchedCopies = 0;
    SDL_Texture* scratch(uint32_t format, int w, int h);
    std::vector<SDL_Vertex> m_split;
    std::vector<SDL_Vertex> m_shifted;
    int m_originX = 0, m_originY = 0;

    struct CachedText {
        ui::SpriteRef sprite;
        uint64_t lastFrame = 0;
    };
    SDL_Renderer* m_renderer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::string m_fontPath, m_boldFontPath;
    bool m_ttfInitialised = false;
    bool m_fontOk = true;
    bool m_fontWarned = false;
    std::map<std::pair<int, bool>, TTF_Font*> m_fonts;
    // Noto Sans CJK JP, regular and bold, as fontconfig names them: the whole
    // of a text is drawn with it when DejaVu lacks one of its characters, so
    // a line never mixes the two designs.
    std::string m_fallbackPath[2];
    int m_fallbackIndex[2] = {0, 0};
    std::map<std::pair<int, bool>, TTF_Font*> m_fallbackFonts;
    std::map<std::string, CachedText> m_textCache;
    uint64_t m_frame = 0;
};

} // namespace brastel::sdl
