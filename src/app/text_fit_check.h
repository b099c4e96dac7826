// The check that every shown text can be read: drawn inside its own box (a
// text with a set size), inside its parent, or the card picture it is drawn
// on (never a modal panel's cover of the whole screen), and on the screen,
// with a glyph for each of its characters; in a language other than
// English, one of the texts of its catalogue (a text that slipped past the
// translation shows the English of the code). The headless driver's
// check-texts runs it after a frame, in any language.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/view.h"

namespace brastel {

// Where each view of the tree lands on the screen, in pixels from the top
// left corner.
using CanvasToPixel = std::function<ui::Vec2(ui::Vec2)>;

// One line per fault ("obj_x/m_title: drawn 12 px beyond its parent"),
// empty when every shown text fits. Uses the rectangles of the last frame.
std::vector<std::string> checkShownTexts(const ui::View& root, sdl::SdlRenderBackend& backend,
                                         const CanvasToPixel& toPixel, ui::IntSize screen);

} // namespace brastel
