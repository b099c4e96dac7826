// A colour picker for touch: a saturation/value square, a hue bar beside it
// and a row of preset swatches below. Every change the user makes (tap or
// drag on the square or the bar, tap on a swatch) is reported through
// `onChange`; a colour set from code is shown without being reported.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/color_input.h"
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

    // A change exactly as if the user had made it: shown and reported.
    void pickAsUser(Rgba colour) override;

    // Where the parts lie, in local units (lower-left corner and size).
    Rect squareRect() const;
    Rect hueRect() const;
    Rect swatchRect(size_t index) const;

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

    Rgba m_color{1, 1, 1, 1};
    Hsv m_hsv{0, 0, 1};
    std::vector<Rgba> m_presets;
    Zone m_dragZone = Zone::None;
};

} // namespace brastel::ui
