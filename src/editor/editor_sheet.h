// The top of a panel that lies over the part editor (the background and the
// outfit themes): a backdrop from just below the figure down past every edge
// that takes the input, the panel's title and its Done button.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/button_view.h"

namespace brastel::editor_look {

// Canvas units from the screen centre: the backdrop's top edge and the row
// of the title and Done.
inline constexpr float kSheetTop = -100;
inline constexpr float kSheetTitleY = -168;
inline constexpr float kSheetWidth = 4000;

// Where the editor column stands: across the bottom of a portrait screen
// under the figure, or as a card beside the figure on a landscape one.
enum class EditorPlace { Sheet, Column };
// The column card's bottom edge, just below the colour picker.
inline constexpr float kColumnBottom = -985;

// Shapes a panel's backdrop for `place`: from `top` down past the bottom edge
// and `sheetWidth` across as a sheet, or as a card of the column's width
// (1080) down to kColumnBottom.
void shapeArea(ui::View& area, EditorPlace place, float top, float sheetWidth);

// Adds the backdrop ("m_area"), the title ("m_title", at `titleX`) and the
// Done button named `doneName` that calls `onDone`; returns the button.
ui::ButtonView* buildEditorSheet(ui::View& panel, const std::string& title, float titleX,
                                 const std::string& doneName, std::function<void()> onDone);

} // namespace brastel::editor_look
