// A text block: UTF-8 with "\n" line breaks, drawn white and tinted by its
// colour, at a font size in canvas units. Rendered at the screen's pixel
// density so it stays sharp at any window size.
#pragma once

#include "platform/ui/render_backend.h"
#include "platform/ui/view.h"

namespace brastel::ui {

class TextView : public View {
public:
    explicit TextView(std::string name = {}, std::string text = {}, float fontSize = 48, Rgba colour = {});
    const char* typeName() const override { return "Text"; }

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

private:
    std::string m_text;
    float m_fontSize;
    Rgba m_color;
    bool m_bold = false;
    TextAlign m_align = TextAlign::Center;
    // The last rendered block, kept while text and pixel size stay the same.
    mutable SpriteRef m_rendered;
    mutable TextStyle m_renderedStyle;
    mutable RenderBackend* m_renderedBy = nullptr;
};

} // namespace brastel::ui
