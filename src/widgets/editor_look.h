// The colours of the main scene's menus and of the editors' button bars, in
// one place so the menus, the part editor, the face editor and the buttons
// other layers add to the menu (share) stay in one palette.
#pragma once

#include "core/palette.h"

namespace brastel::editor_look {

inline constexpr ui::Rgba kWhite = palette::kWhite;
inline constexpr ui::Rgba kInk = palette::kInk;
inline constexpr ui::Rgba kButtonTint{0.31f, 0.37f, 0.58f, 1};
inline constexpr ui::Rgba kMenuTint{0.24f, 0.22f, 0.34f, 0.92f};
inline constexpr ui::Rgba kBarTint{0.12f, 0.11f, 0.16f, 0.88f};
inline constexpr ui::Rgba kAreaTint{0.15f, 0.14f, 0.20f, 1};
inline constexpr ui::Rgba kNavTint{0.45f, 0.33f, 0.66f, 1};
inline constexpr ui::Rgba kAccentTint = palette::kGold;

// The smallest text of the editor: the smallest window the app allows
// (360 x 640) shows the canvas at a third, and 34 units stay above 11 px.
inline constexpr float kSmallLabel = 34;

} // namespace brastel::editor_look
