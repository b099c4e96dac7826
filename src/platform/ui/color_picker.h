// A colour picker for touch: a saturation/value square, a hue bar beside it,
// a row of preset swatches, a hex field, an eyedropper button and the row of
// recent colours. Every change the user makes (tap or drag on the square or
// the bar, tap on a swatch or a recent colour, a hex text, the eyedropper) is
// reported through `onChange`; a colour set from code is shown without being
// reported. When a change ends (not at every step of a drag) the colour joins
// the recent colours.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/button_view.h"
#include "platform/ui/color_input.h"
#include "platform/ui/hex_field.h"
#include "platform/ui/recent_colours.h"
#include "platform/ui/view.h"

namespace brastel::ui {

// Hue in degrees [0, 360), saturation and value in 0..1.
struct Hsv {
    float h = 0, s = 0, v = 0;
};
Hsv toHsv(Rgba c);
Rgba fromHsv(Hsv hsv, float alpha = 1);

class ColorPicker : public View, public ColorInput {
public:
    explicit ColorPicker(std::string name = {}, Vec2 size = {1000, 320});
    const char* typeName() const override { return "ColorPicker"; }

    // Called with the new colour (alpha 1) after every change by the user.
    std::function<void(Rgba)> onChange;

    Rgba color() const { return m_color; }
    // Shows `colour` without calling onChange.
    void setColor(Rgba colour);

    // The swatches of the bottom row, left to right.
    void setPresets(std::vector<Rgba> presets);
    const std::vector<Rgba>& presets() const { return m_presets; }
    static std::vector<Rgba> defaultPresets();

    // A change exactly as if the user had made it: shown, reported and
    // added to the recent colours.
    void pickAsUser(Rgba colour) override;

    // The list the recent row shows and adds to (it must outlive the
    // picker); null hides the row.
    void setRecentColours(RecentColours* recents);
    // Shows the eyedropper button; pressing it calls `start`, which later
    // hands the picked colour to pickAsUser. Unset, the button is hidden.
    void setEyedropper(std::function<void()> start);

    HexField* hexField() const { return m_hexField; }
    ButtonView* eyedropperButton() const { return m_eyeBtn; }
    // The recent swatch views "recent_<i>", most recent first; those beyond
    // the list's length are hidden.
    const std::vector<View*>& recentViews() const { return m_recentViews; }

    // Where the parts lie, in local units (lower-left corner and size).
    Rect squareRect() const;
    Rect hueRect() const;
    Rect swatchRect(size_t index) const;
    Rect recentRect(size_t index) const;
    Rect hexRect() const;
    Rect eyedropperRect() const;

    bool acceptsPointer() const override { return true; }
    bool handlesDrag() const override { return true; }
    void onTap(const PointerEvent& e) override;
    void onDragBegin(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onDragEnd(const PointerEvent& e) override;

    void drawSelf(const DrawState& state) const override;
    void describe(nlohmann::json& out) const override;

private:
    enum class Zone { None, Square, Hue, Swatch };
    Zone zoneAt(Vec2 local, size_t* swatch = nullptr) const;
    // Applies a pointer at `local` inside `zone`; true when the colour changed.
    bool pointAt(Zone zone, Vec2 local, size_t swatch);
    void userChanged();
    // The end of a user's change: the colour joins the recent colours.
    void committed();
    void placeChildren();
    void refreshRecents();
    void applyRecent(size_t index);
    // Narrow pickers put the recent colours in two rows under the hex field.
    bool narrow() const;

    Rgba m_color{1, 1, 1, 1};
    Hsv m_hsv{0, 0, 1};
    std::vector<Rgba> m_presets;
    Zone m_dragZone = Zone::None;
    HexField* m_hexField = nullptr;
    ButtonView* m_eyeBtn = nullptr;
    std::function<void()> m_startEyedropper;
    std::vector<View*> m_recentViews;
    RecentColours* m_recents = nullptr;
};

} // namespace brastel::ui
