// What the view tree needs from a renderer: textured triangles with a colour
// per vertex, text turned into a sprite, and an axis-aligned clip. The SDL
// backend draws them; the null backend only counts, for headless benchmarks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/geometry.h"
#include "platform/ui/sprite.h"

namespace brastel::ui {

// 8-bit colour of a vertex (tint × opacity).
struct Color8 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    static Color8 from(const Rgba& c);
};

// One vertex in the backend's pixels (x right, y down), laid out exactly like
// SDL_Vertex so the SDL backend hands the array over without copying.
struct Vertex {
    Vec2 pos;
    Color8 color;
    Vec2 uv;
};

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    float pixelSize = 32; // font height in backend pixels
    bool bold = false;
    TextAlign align = TextAlign::Center; // of the lines within the block
    // Lines longer than this many pixels break between words; 0 breaks them
    // only at "\n".
    int wrapWidth = 0;
    bool operator==(const TextStyle&) const = default;
};

struct IntSize {
    int w = 0, h = 0;
    bool operator==(const IntSize&) const = default;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // Size of the target in pixels.
    virtual IntSize outputSize() const = 0;
    virtual void beginFrame(Rgba clear) = 0;
    virtual void endFrame() = 0;

    // Triangles with `texture` (nullptr: plain colour), indices into `vertices`
    // three at a time. uv in 0..1 across the texture.
    virtual void drawTriangles(const Sprite* texture, std::span<const Vertex> vertices,
                               std::span<const int> indices) = 0;

    // White text (the vertex colour tints it) as a sprite whose pixel size is
    // the text block's; "\n" breaks lines. Cached by the backend; nullptr when
    // no font could be opened (the view then shows nothing).
    virtual SpriteRef renderText(std::string_view utf8, const TextStyle& style) = 0;

    // Limits drawing to a rectangle of pixels (x, y from the top-left); an
    // empty rectangle switches clipping off.
    virtual void setClip(const Rect& pixels) = 0;
};

// Draws nothing; counts what it was asked to draw. Text is measured with a
// fixed advance of 0.55 × size per character and 1.2 × size per line.
class NullBackend final : public RenderBackend {
public:
    explicit NullBackend(IntSize size = {1080, 1920}) : m_size(size) {}
    IntSize outputSize() const override { return m_size; }
    void setOutputSize(IntSize s) { m_size = s; }
    void beginFrame(Rgba) override { ++m_frames; }
    void endFrame() override {}
    void drawTriangles(const Sprite* texture, std::span<const Vertex> vertices, std::span<const int> indices) override;
    SpriteRef renderText(std::string_view utf8, const TextStyle& style) override;
    void setClip(const Rect&) override {}

    int64_t vertexCount() const { return m_vertices; }
    int64_t indexCount() const { return m_indices; }
    int64_t drawCalls() const { return m_calls; }
    int64_t frames() const { return m_frames; }
    void resetCounts() { m_vertices = m_indices = m_calls = m_frames = 0; }
    // The last vertices drawn, for tests that check where a quad landed.
    std::span<const Vertex> lastVertices() const { return {m_last, m_lastCount}; }
    const Sprite* lastTexture() const { return m_lastTexture; }

private:
    IntSize m_size;
    int64_t m_vertices = 0, m_indices = 0, m_calls = 0, m_frames = 0;
    Vertex m_last[4];
    size_t m_lastCount = 0;
    const Sprite* m_lastTexture = nullptr;
};

} // namespace brastel::ui
