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

// Adds the backdrop ("m_area"), the title ("m_title", at `titleX`) and the
// Done button named `doneName` that calls `onDone`; returns the button.
ui::ButtonView* buildEditorSheet(ui::View& panel, const std::string& title, float titleX,
                                 const std::string& doneName, std::function<void()> onDone);

} // namespace brastel::editor_look
