// The colour pickers' eyedropper: after the picker's eyedropper button, the
// next tap on the figure gives that pixel's colour to the picker, as a
// user's change. A tap where the figure shows no pixel changes nothing; any
// tap, Cancel or Escape ends the mode.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/scene.h"
#include "platform/ui/button_view.h"
#include "platform/ui/color_picker.h"

class obj_eyedropperPanel : public brastel::ui::View {
public:
    // The views the figure is drawn from, in drawing order.
    using FigureLayers = std::function<std::vector<const brastel::ui::View*>()>;

    // Hidden until opened; `barY` is where the hint bar with `hint` sits
    // (canvas units, clear of the figure).
    obj_eyedropperPanel(brastel::Scene& scene, FigureLayers figure, float barY, std::string hint);
    const char* typeName() const override { return "EyedropperPanel"; }

    // Gives `picker` its eyedropper button (and the scene's recent colours).
    void serve(brastel::ui::ColorPicker& picker);

    // Waits for the tap that picks a colour for `picker`.
    void openPanl(brastel::ui::ColorPicker& picker);
    void hideEyedropper();

    bool acceptsPointer() const override { return true; }
    void onTap(const brastel::ui::PointerEvent& e) override;

    brastel::ui::ButtonView* m_cancelBtn = nullptr;

private:
    brastel::Scene& m_scene;
    FigureLayers m_figure;
    brastel::ui::ColorPicker* m_picker = nullptr;
    brastel::ui::Owner m_pickerAlive;
};
