#include "platform/ui/hex_field.h"

#include <nlohmann/json.hpp>

#include "platform/ui/hex_color.h"
#include "platform/ui/image_view.h"

namespace brastel::ui {

namespace {

constexpr Rgba kFieldBack{0.08f, 0.08f, 0.11f, 1};
constexpr Rgba kEdge{0.42f, 0.42f, 0.52f, 1};
constexpr Rgba kFocusEdge{0.96f, 0.78f, 0.30f, 1};
constexpr Rgba kRefusedEdge{0.92f, 0.20f, 0.20f, 1};
constexpr Rgba kSelection{0.24f, 0.38f, 0.72f, 1};
constexpr Rgba kInk{0.95f, 0.95f, 0.97f, 1};

} // namespace

HexField::HexField(std::string name, Vec2 size, float fontSize) : View(std::move(name)) {
    setSize(size);
    m_textView = emplace<TextView>("m_hexText", "", fontSize, kInk);
    showColour(m_shown);
}

void HexField::showColour(Rgba colour) {
    m_shown = colour;
    m_text = formatHexColor(colour);
    m_focused = m_selected = m_refused = false;
    showText();
}

void HexField::focus() {
    if (m_focused) return;
    m_focused = true;
    m_selected = true;
    showText();
}

void HexField::typeText(const std::string& utf8) {
    if (!m_focused) return;
    std::string typed;
    // A pasted line brings its line break; no control character belongs here.
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) typed += c;
    if (typed.empty()) return;
    if (m_selected) m_text.clear();
    m_selected = false;
    m_refused = false;
    m_text += typed.substr(0, kMaxText - std::min(kMaxText, m_text.size()));
    showText();
}

void HexField::backspace() {
    if (!m_focused) return;
    if (m_selected) m_text.clear();
    // Drop the last code point, not just its last byte.
    while (!m_text.empty() && (static_cast<unsigned char>(m_text.back()) & 0xC0) == 0x80) m_text.pop_back();
    if (!m_text.empty()) m_text.pop_back();
    m_selected = false;
    m_refused = false;
    showText();
}

bool HexField::apply() {
    const std::optional<Rgba> colour = parseHexColor(m_text);
    if (!colour) {
        m_refused = true;
        m_selected = false;
        showText();
        return false;
    }
    showColour(*colour);
    if (onApply) onApply(*colour);
    return true;
}

// A refused text stays for the user to mend; the field keeps the keyboard.
void HexField::accept() {
    if (m_focused) apply();
}

void HexField::cancel() { showColour(m_shown); }

// Leaving the field applies it as Return would; refused text stays shown in
// red until the user edits it again or the colour changes.
void HexField::pointerElsewhere() {
    if (!m_focused) return;
    if (!apply()) {
        m_focused = false;
        showText();
    }
}

void HexField::onTap(const PointerEvent&) { focus(); }

void HexField::showText() {
    m_textView->setText(m_focused && !m_selected ? m_text + "|" : m_text);
    markRedraw();
}

void HexField::drawSelf(const DrawState& state) const {
    const Rect r = localRect();
    const float t = m_refused ? 6 : 4;
    const Rgba edge = m_refused ? kRefusedEdge : m_focused ? kFocusEdge : kEdge;
    drawSpriteQuad(state, *this, nullptr, r, edge);
    drawSpriteQuad(state, *this, nullptr, {r.x + t, r.y + t, r.w - 2 * t, r.h - 2 * t}, kFieldBack);
    if (m_focused && m_selected) {
        const Vec2 text = m_textView->size();
        const float w = std::min(text.x + 8, r.w - 2 * t - 4), h = std::min(text.y, r.h - 2 * t - 4);
        drawSpriteQuad(state, *this, nullptr, {-w / 2, -h / 2, w, h}, kSelection);
    }
}

void HexField::describe(nlohmann::json& out) const {
    out["text"] = m_text;
    out["focused"] = m_focused;
    out["selected"] = m_selected;
    out["refused"] = m_refused;
    // What the edge shows: the refusal's red outline, the focus or plain.
    out["outline"] = m_refused ? "red" : m_focused ? "focus" : "plain";
}

} // namespace brastel::ui
