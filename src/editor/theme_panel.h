// The outfit-theme panel of the main scene: one cell per theme, each a small
// shield painted in the theme's colours with its name. A tap recolours the
// whole knight at once, and the panel stays open over the part editor so the
// figure above shows each theme as it is tried.
#pragma once

#include <functional>
#include <vector>

#include "core/scene.h"
#include "editor/outfit_themes.h"
#include "platform/ui/button_view.h"

class go_Main;

class obj_themePanel : public brastel::ui::View {
public:
    // `onTheme` is called with the theme of every tapped cell.
    explicit obj_themePanel(std::function<void(const brastel::editor::OutfitTheme&)> onTheme);
    const char* typeName() const override { return "ThemePanel"; }

    void openPanel();
    void hidePanl();

    // The cells `theme_<name>`, in the table's order.
    const std::vector<brastel::ui::ButtonView*>& cells() const { return m_cells; }

private:
    void build();

    std::function<void(const brastel::editor::OutfitTheme&)> m_onTheme;
    std::vector<brastel::ui::ButtonView*> m_cells;
};

namespace brastel::editor {
// Recolours the live design with `theme` as one undo step and shows it.
void wearTheme(go_Main& c, const OutfitTheme& theme);
// The panel, over the editor and below the message panels, and the menu
// button `onTheme` that opens it.
void addThemePanel(go_Main& c, Scene& scene);
} // namespace brastel::editor
