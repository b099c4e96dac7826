// A text block: UTF-8 with "\n" line breaks, drawn white and tinted by its
// colour, at a font size in canvas units. Rendered at the screen's pixel
// density so it stays sharp at any window size. A text is shown in the
// chosen language: what it is given is looked up with tr(), so a text of the
// catalogues is translated wherever it is shown, and any other (a number, a
// file name) shows as given.
#pragma once

#include <algorithm>

#include "platform/ui/render_backend.h"
#include "platform/ui/view.h"

namespace brastel::ui {

class TextView : public View {
public:
    explicit TextView(std::string name = {}, std::string text = {}, float fontSize = 48, Rgba colour = {});
    const char* typeName() const override { return "Text"; }

    // The text as shown, translated.
    const std::string& text() const { return m_text; }
    void setText(std::string text);
    float fontSize() const { return m_fontSize; }
    void setFontSize(float size);
    Rgba color() const { return m_color; }
    void setColor(Rgba colour);
    bool bold() const { return m_bold; }
    void setBold(bool bold);
    // Alignment of the lines within the view's rectangle (and of the block).
    TextAlign align() const { return m_align; }
    void setAlign(TextAlign align);

    // The size set with setSize(), else an estimate of the block's extent.
    Vec2 size() const override;

    void drawSelf(const DrawState& state) const override;
    void describe(nlohmann::json& out) const override;

    // A text with a set size fits it: a block too large is drawn smaller, to
    // kMinShrink of its size, and then broken into lines between words, down
    // to kMinPixels (the smallest size that still reads), so a longer word of
    // another language stays inside its button.
    static constexpr float kMinShrink = 0.85f;
    static constexpr float kMinPixels = 11;
    // Pixels a block drawn at `pixelSize` may reach past an edge of its box
    // and still fit: the side bearings of its outer glyphs, an eighth of the
    // size, and at least the rounding of its edges to whole pixels.
    static float fitSlack(float pixelSize) { return std::max(2.0f, 0.125f * pixelSize); }
    // Whether the text has a box of its own to fit (a size set on it).
    bool hasBox() const { return hasExplicitSize(); }
    // Where the last frame drew the block, in the view's own units (empty
    // before the first frame or without a font).
    const Rect& drawnRect() const { return m_drawn; }
    // The pixel size the last frame drew at (smaller than the font size times
    // the density when the block was fitted), and whether it broke lines.
    const TextStyle& drawnStyle() const { return m_drawnStyle; }

private:
    std::string m_given; // the text as given, before translation
    SpriteRef renderFitted(RenderBackend& backend, const TextStyle& nominal, IntSize box) const;

    std::string m_text;
    float m_fontSize;
    Rgba m_color;
    bool m_bold = false;
    TextAlign m_align = TextAlign::Center;
    // The last rendered block, kept while text and pixel size stay the same.
    mutable SpriteRef m_rendered;
    mutable TextStyle m_renderedStyle;
    mutable RenderBackend* m_renderedBy = nullptr;
    mutable IntSize m_renderedBox;
    mutable TextStyle m_drawnStyle;
    mutable Rect m_drawn;
};

} // namespace brastel::ui
