/*
 * Converts colours to bytes and implements the backend that records draw calls instead of drawing
 * them.
 */
#include "platform/ui/render_backend.h"

#include <algorithm>
#include <cmath>

namespace brastel::ui {

namespace {
uint8_t to8(float v) {
    const float c = std::clamp(v, 0.0f, 1.0f);
    // Rounds to nearest, so 0.5 gives 128; the clamp before it keeps the result within a byte.
    return static_cast<uint8_t>(std::lround(c * 255.0f));
}
} // namespace

Color8 Color8::from(const Rgba& c) { return {to8(c.r), to8(c.g), to8(c.b), to8(c.a)}; }

void NullBackend::drawTriangles(const Sprite* texture, std::span<const Vertex> vertices,
                                std::span<const int> indices) {
    m_vertices += static_cast<int64_t>(vertices.size());
    m_indices += static_cast<int64_t>(indices.size());
    ++m_calls;
    m_lastCount = std::min<size_t>(vertices.size(), 4);
    // Copies up to four vertices, since the caller's array may be gone when a test looks at them.
    std::copy_n(vertices.begin(), m_lastCount, m_last);
    m_lastTexture = texture;
}

// At pixel size 32, "Hello\nyou" has 2 lines and a longest line of 5, giving 88 by 77 pixels.
// Empty text still counts as one line, with width 0.
SpriteRef NullBackend::renderText(std::string_view utf8, const TextStyle& style) {
    int lines = 1;
    size_t longest = 0, current = 0;
    for (char ch : utf8) {
        if (ch == '\n') {
            ++lines;
            longest = std::max(longest, current);
            current = 0;
        } else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
            ++current; // count code points, not bytes
        }
    }
    longest = std::max(longest, current);
    const int w = static_cast<int>(std::ceil(static_cast<float>(longest) * style.pixelSize * 0.55f));
    const int h = static_cast<int>(std::ceil(static_cast<float>(lines) * style.pixelSize * 1.2f));
    return std::make_shared<Sprite>(std::string("text:") + std::string(utf8), w, h);
}

} // namespace brastel::ui
