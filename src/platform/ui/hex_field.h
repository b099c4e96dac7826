// The colour picker's hex field: shows the colour as "#RRGGBB" and, after a
// tap, takes typing (or a paste). Return or leaving the field applies the
// text when it is a colour; other text is refused with a red outline and
// changes nothing. Escape puts the shown colour back.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/text_entry.h"
#include "platform/ui/text_view.h"

namespace brastel::ui {

class HexField : public View, public TextEntry {
public:
    // Longer text is never a colour; the field stops taking more.
    static constexpr size_t kMaxText = 16;

    HexField(std::string name, Vec2 size, float fontSize);
    const char* typeName() const override { return "HexField"; }

    // Gets each accepted colour (alpha 1).
    std::function<void(Rgba)> onApply;

    // Shows `colour` and ends any editing or refusal.
    void showColour(Rgba colour);

    // Starts editing with the whole text selected, so typing replaces it.
    void focus();
    bool focused() const { return m_focused; }
    bool refused() const { return m_refused; }
    const std::string& text() const { return m_text; }
    TextView* textView() const { return m_textView; }

    void typeText(const std::string& utf8) override;
    void backspace() override;
    void accept() override;
    void cancel() override;
    bool takesTyping() const override { return m_focused && shownInHierarchy(); }
    void pointerElsewhere() override;

    bool acceptsPointer() const override { return true; }
    void onTap(const PointerEvent& e) override;
    void drawSelf(const DrawState& state) const override;
    void describe(nlohmann::json& out) const override;

private:
    // Applies the text when it is a colour; true when it was.
    bool apply();
    void showText();

    TextView* m_textView = nullptr;
    std::string m_text;
    Rgba m_shown{1, 1, 1, 1};
    bool m_focused = false;
    bool m_selected = false; // the whole text, replaced by the next key
    bool m_refused = false;
};

} // namespace brastel::ui
