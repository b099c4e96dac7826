// The colours of the engagement panels (login bonus, review prompt, other
// apps): the message panel's warm paper and violet, with a gold accent for
// what the user has been given.
#pragma once

#include "platform/ui/geometry.h"

namespace brastel::engage_look {

inline constexpr ui::Rgba kDim{0, 0, 0, 0.55f};
inline constexpr ui::Rgba kCard{0.97f, 0.95f, 0.91f, 1};
inline constexpr ui::Rgba kStage{0.90f, 0.87f, 0.82f, 1};
inline constexpr ui::Rgba kInk{0.16f, 0.13f, 0.20f, 1};
inline constexpr ui::Rgba kSoftInk{0.36f, 0.32f, 0.40f, 1};
inline constexpr ui::Rgba kAccent{0.42f, 0.30f, 0.62f, 1};
inline constexpr ui::Rgba kQuiet{0.85f, 0.82f, 0.88f, 1};
inline constexpr ui::Rgba kGold{0.93f, 0.71f, 0.26f, 1};
inline constexpr ui::Rgba kCheck{0.22f, 0.62f, 0.34f, 1};
inline constexpr ui::Rgba kWhite{1, 1, 1, 1};

} // namespace brastel::engage_look
