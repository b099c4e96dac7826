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
            ++current;
        }
    }
    longest = std::max(longest, current);
    return {static_cast<float>(longest) * m_fontSize * 0.55f, static_cast<float>(lines) * m_fontSize * 1.2f};
}

namespace {

// Whether `m` maps the local axes onto the pixel axes with one scale for both
// (mirroring allowed): only then can a text rendered at the drawn pixel size
// be copied texel for pixel.
bool pixelAligned(const Affine2& m) {
    const float sx = std::fabs(m.a), sy = std::fabs(m.d);
    const float tol = 1e-4f * std::max(sx, sy);
    return std::fabs(m.b) <= tol && std::fabs(m.c) <= tol && std::fabs(sx - sy) <= 1e-3f * std::max(sx, sy);
}

} // namespace

void TextView::drawSelf(const DrawState& state) const {
    if (m_text.empty() || m_fontSize <= 0) return;
    const Affine2 m = state.canvasToTarget * worldTransform();
    // Pixels per canvas unit along the view's axes. The font is opened at a
    // whole pixel size, so the text is rasterised at the size it is drawn at
    // and re-rendered whenever that size changes (a resize, a zoom).
    const float density = std::sqrt(std::fabs(m.determinant()));
    if (density <= 0) return;
    TextStyle style{std::max(1.0f, std::round(m_fontSize * density)), m_bold, m_align};
    if (!m_rendered || m_renderedBy != state.backend || !(style == m_renderedStyle)) {
        m_rendered = state.backend->renderText(m_text, style);
        m_renderedStyle = style;
        m_renderedBy = state.backend;
    }
    if (!m_rendered) return;
    const Rect box = localRect();
    const bool aligned = pixelAligned(m);
    // Canvas units per text pixel: 1 / density when the block is copied
    // texel for pixel, otherwise the ratio that keeps the nominal font size.
    const float scale = aligned ? 1.0f / density : m_fontSize / style.pixelSize;
    const float w = static_cast<float>(m_rendered->width()) * scale;
    const float h = static_cast<float>(m_rendered->height()) * scale;
    float x = box.x + (box.w - w) / 2;
    if (m_align == TextAlign::Left) x = box.x;
    if (m_align == TextAlign::Right) x = box.x + box.w - w;
    const float y = box.y + (box.h - h) / 2;
    if (!aligned) {
        drawSpriteQuad(state, *this, m_rendered.get(), {x, y, w, h}, m_color);
        return;
    }
    // Texel for pixel on whole pixels: any resampling of a glyph (a scale
    // slightly off 1, a half-pixel offset) drops or doubles columns of its
    // strokes, which is what turns an "e" into a "c" at small sizes.
    Rgba colour = m_color;
    colour.a *= state.opacity;
    if (colour.a <= 0) return;
    const Vec2 p0 = m.apply({x, y}), p2 = m.apply({x + w, y + h});
    const float left = std::round(std::min(p0.x, p2.x)), top = std::round(std::min(p0.y, p2.y));
    const float pw = static_cast<float>(m_rendered->width()), ph = static_cast<float>(m_rendered->height());
    // The local left edge stays on the left unless the view is mirrored, and
    // the local bottom edge (canvas y up) lands at the bottom unless flipped.
    const float xl = p0.x <= p2.x ? left : left + pw, xr = p0.x <= p2.x ? left + pw : left;
    const float yb = p0.y >= p2.y ? top + ph : top, yt = p0.y >= p2.y ? top : top + ph;
    const Vec2 corners[4] = {{xl, yb}, {xr, yb}, {xr, yt}, {xl, yt}};
    drawTargetQuad(*state.backend, m_rendered.get(), corners, colour);
}

void TextView::describe(nlohmann::json& out) const {
    out["text"] = m_text;
    out["fontSize"] = m_fontSize;
    out["tint"] = {m_color.r, m_color.g, m_color.b, m_color.a};
}

} // namespace brastel::ui
