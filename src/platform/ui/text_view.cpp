#include "platform/ui/text_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/i18n.h"
#include "platform/ui/image_view.h"

namespace brastel::ui {

TextView::TextView(std::string name, std::string text, float fontSize, Rgba colour)
    : View(std::move(name)), m_given(std::move(text)), m_text(tr(m_given)), m_fontSize(fontSize), m_color(colour) {}

void TextView::setText(std::string text) {
    if (text == m_given) return;
    m_text = tr(text);
    m_given = std::move(text);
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
    // In ems: 0.55 a character, and 0.8 for the wide ones of Japanese
    // (kana, kanji and full-width forms, U+3000 on, as drawn at the fallback
    // font's size).
    size_t lines = 1, narrow = 0, wide = 0;
    float longest = 0;
    auto endLine = [&] {
        const float w = static_cast<float>(narrow) * m_fontSize * 0.55f + static_cast<float>(wide) * m_fontSize * 0.8f;
        longest = std::max(longest, w);
        narrow = wide = 0;
    };
    for (char ch : m_text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == '\n') {
            ++lines;
            endLine();
        } else if ((b & 0xC0) != 0x80) {
            // A lead byte from E3 on starts a character from U+3000 on.
            ++(b >= 0xE3 ? wide : narrow);
        }
    }
    endLine();
    return {longest, static_cast<float>(lines) * m_fontSize * 1.2f};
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

SpriteRef TextView::renderFitted(RenderBackend& backend, const TextStyle& nominal, IntSize box) const {
    m_drawnStyle = nominal;
    SpriteRef r = backend.renderText(m_text, nominal);
    // A block reaching past an edge of its box by no more than fitSlack() is
    // the glyphs' side bearings, not a longer word: it is drawn as it is.
    // A centred block reaches past both edges, a left or right aligned one
    // past one; every block is centred vertically.
    auto fits = [&box, &nominal](const SpriteRef& s, float px) {
        const float slack = fitSlack(px);
        const float slackW = nominal.align == TextAlign::Center ? 2 * slack : slack;
        return s && static_cast<float>(s->width()) <= static_cast<float>(box.w) + slackW &&
               static_cast<float>(s->height()) <= static_cast<float>(box.h) + 2 * slack;
    };
    if (!r || box.w <= 0 || box.h <= 0 || fits(r, nominal.pixelSize)) return r;
    // One line a little smaller first: the width shrinks in proportion.
    const float minPx = std::max(std::min(kMinPixels, nominal.pixelSize), nominal.pixelSize * 0.6f);
    TextStyle s = nominal;
    const float ratio = std::min(static_cast<float>(box.w) / static_cast<float>(r->width()),
                                 static_cast<float>(box.h) / static_cast<float>(r->height()));
    s.pixelSize = std::floor(nominal.pixelSize * ratio);
    if (s.pixelSize >= nominal.pixelSize * kMinShrink) {
        for (int i = 0; i < 3 && s.pixelSize >= 1; ++i, s.pixelSize -= 1) {
            SpriteRef t = backend.renderText(m_text, s);
            if (fits(t, s.pixelSize)) {
                m_drawnStyle = s;
                return t;
            }
        }
    }
    // Then lines broken between words, from the full size down; a text
    // without a space (one long word) is only drawn smaller.
    std::vector<float> sizes;
    for (float px = nominal.pixelSize; px > minPx; px = std::floor(px * 0.92f)) sizes.push_back(px);
    sizes.push_back(minPx);
    const bool breakable = m_text.find(' ') != std::string::npos;
    for (const int wrap : {breakable ? box.w : -1, 0}) {
        if (wrap < 0) continue;
        s.wrapWidth = wrap;
        for (float px : sizes) {
            s.pixelSize = px;
            SpriteRef t = backend.renderText(m_text, s);
            if (fits(t, px)) {
                m_drawnStyle = s;
                return t;
            }
        }
    }
    // Nothing fits: the smallest readable size, on one line.
    s.wrapWidth = 0;
    s.pixelSize = minPx;
    SpriteRef last = backend.renderText(m_text, s);
    m_drawnStyle = s;
    if (!last) {
        m_drawnStyle = nominal;
        return r;
    }
    return last;
}

void TextView::drawSelf(const DrawState& state) const {
    if (m_text.empty() || m_fontSize <= 0) return;
    const Affine2 m = state.canvasToTarget * worldTransform();
    // Pixels per canvas unit along the view's axes. The font is opened at a
    // whole pixel size, so the text is rasterised at the size it is drawn at
    // and re-rendered whenever that size changes (a resize, a zoom).
    const float density = std::sqrt(std::fabs(m.determinant()));
    if (density <= 0) return;
    TextStyle style{std::max(1.0f, std::round(m_fontSize * density)), m_bold, m_align};
    const Rect box = localRect();
    // Only a size set on the view is a box to fit; an estimated one follows
    // the text.
    const IntSize fitBox = hasExplicitSize() ? IntSize{static_cast<int>(std::floor(box.w * density + 0.5f)),
                                                       static_cast<int>(std::floor(box.h * density + 0.5f))}
                                             : IntSize{};
    if (!m_rendered || m_renderedBy != state.backend || !(style == m_renderedStyle) || !(fitBox == m_renderedBox)) {
        m_rendered = renderFitted(*state.backend, style, fitBox);
        m_renderedStyle = style;
        m_renderedBox = fitBox;
        m_renderedBy = state.backend;
    }
    m_drawn = {};
    if (!m_rendered) return;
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
    m_drawn = {x, y, w, h};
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
