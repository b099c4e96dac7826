/*
 * Draws a text block by having the backend render the whole text to a sprite, caching it, and
 * drawing it as a tinted quad placed in the view's rectangle. Setters that alter the rendering
 * drop the sprite, and the next drawSelf makes a new one. Without an explicit size, the rectangle
 * comes from a character count, not from the rendered sprite.
 */
#include "platform/ui/text_view.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/ui/image_view.h"

namespace brastel::ui {

TextView::TextView(std::string name, std::string text, float fontSize, Rgba colour)
    : View(std::move(name)), m_text(std::move(text)), m_fontSize(fontSize), m_color(colour) {}

void TextView::setText(std::string text) {
    if (text == m_text) return;
    m_text = std::move(text);
    // The style check in drawSelf does not compare text, so the old sprite must be dropped here.
    m_rendered.reset();
    markRedraw();
}

void TextView::setFontSize(float size) {
    if (size == m_fontSize) return;
    m_fontSize = size;
    m_rendered.reset();
    markRedraw();
}

void TextView::setColor(Rgba colour) {
    if (colour == m_color) return;
    // Colour is applied as a tint when drawing, so the cached sprite stays valid.
    m_color = colour;
    markRedraw();
}

void TextView::setBold(bool bold) {
    if (bold == m_bold) return;
    m_bold = bold;
    m_rendered.reset();
    markRedraw();
}

void TextView::setAlign(TextAlign align) {
    if (align == m_align) return;
    m_align = align;
    m_rendered.reset();
    markRedraw();
}

Vec2 TextView::size() const {
    if (hasExplicitSize()) return View::size();
    size_t lines = 1, longest = 0, current = 0;
    for (char ch : m_text) {
        if (ch == '\n') {
            ++lines;
            longest = std::max(longest, current);
            current = 0;
        } else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
            // UTF-8 continuation bytes are skipped, so a two-byte letter counts once.
            ++current;
        }
    }
    longest = std::max(longest, current);
    // Two lines, the longer of 3 characters, at size 48 give 79.2 by 115.2.
    return {static_cast<float>(longest) * m_fontSize * 0.55f, static_cast<float>(lines) * m_fontSize * 1.2f};
}

void TextView::drawSelf(const DrawState& state) const {
    if (m_text.empty() || m_fontSize <= 0) return;
    const Affine2 m = state.canvasToTarget * worldTransform();
    // Pixels per canvas unit along the view's axes; a whole pixel size keeps
    // the number of distinct renderings (and cached textures) small.
    const float density = std::sqrt(std::fabs(m.determinant()));
    if (density <= 0) return;
    // Size 48 at density 1.3 is 62.4, rounded to 62 pixels; the scale below is then 48 / 62, which
    // brings the block back to canvas units.
    TextStyle style{std::max(1.0f, std::round(m_fontSize * density)), m_bold, m_align};
    if (!m_rendered || m_renderedBy != state.backend || !(style == m_renderedStyle)) {
        m_rendered = state.backend->renderText(m_text, style);
        m_renderedStyle = style;
        m_renderedBy = state.backend;
    }
    // A null result is not remembered as final: the next draw asks the backend again.
    if (!m_rendered) return;
    const float scale = m_fontSize / style.pixelSize; // canvas units per text pixel
    const float w = static_cast<float>(m_rendered->width()) * scale;
    const float h = static_cast<float>(m_rendered->height()) * scale;
    const Rect box = localRect();
    float x = box.x + (box.w - w) / 2;
    if (m_align == TextAlign::Left) x = box.x;
    if (m_align == TextAlign::Right) x = box.x + box.w - w;
    const float y = box.y + (box.h - h) / 2;
    drawSpriteQuad(state, *this, m_rendered.get(), {x, y, w, h}, m_color);
}

void TextView::describe(nlohmann::json& out) const {
    out["text"] = m_text;
    out["fontSize"] = m_fontSize;
    out["tint"] = {m_color.r, m_color.g, m_color.b, m_color.a};
}

} // namespace brastel::ui
