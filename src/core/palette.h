// The colours every panel of the app shares: the message panel's warm paper
// and ink, its violet buttons, and the gold of what the user is given. Each
// area's look names what it takes from here by its own use, and adds its own.
#pragma once

#include "platform/ui/geometry.h"

namespace brastel::palette {

inline constexpr ui::Rgba kDim{0, 0, 0, 0.55f};
inline constexpr ui::Rgba kPaper{0.97f, 0.95f, 0.91f, 1};
inline constexpr ui::Rgba kInk{0.16f, 0.13f, 0.20f, 1};
inline constexpr ui::Rgba kSoftInk{0.36f, 0.32f, 0.40f, 1};
inline constexpr ui::Rgba kViolet{0.42f, 0.30f, 0.62f, 1};
inline constexpr ui::Rgba kQuiet{0.85f, 0.82f, 0.88f, 1};
inline constexpr ui::Rgba kGold{0.93f, 0.71f, 0.26f, 1};
inline constexpr ui::Rgba kWhite{1, 1, 1, 1};

} // namespace brastel::palette
