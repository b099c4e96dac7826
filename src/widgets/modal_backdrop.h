// The dim backdrop of a modal panel: the panel covers the canvas and takes
// every press, and its first child shades whatever lies behind it, so a
// question or a sheet is answered before anything else is touched.
#pragma once

#include <functional>

#include "platform/ui/button_view.h"
#include "platform/ui/image_view.h"

namespace brastel::widgets {

// Canvas units a modal panel spans in each direction: more than the canvas
// at the widest and the tallest screen shape the app fits.
inline constexpr float kModalCover = 6000;

// Makes `panel` modal and adds the backdrop, an unnamed picture, as its next
// child (call it before the panel's card, so the card is drawn above it).
ui::ImageView* addDimBackdrop(ui::View& panel);

// The same backdrop as a button named "m_dimCancel": a tap beside the card
// calls `onTap`, which answers as the panel's Cancel does.
ui::ButtonView* addDimCancel(ui::View& panel, std::function<void()> onTap);

} // namespace brastel::widgets
