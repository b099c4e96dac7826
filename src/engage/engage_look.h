// The colours of the engagement panels (login bonus, review prompt, other
// apps): the message panel's warm paper and violet, with a gold accent for
// what the user has been given.
#pragma once

#include "core/palette.h"

namespace brastel::engage_look {

inline constexpr ui::Rgba kDim = palette::kDim;
inline constexpr ui::Rgba kCard = palette::kPaper;
inline constexpr ui::Rgba kStage{0.90f, 0.87f, 0.82f, 1};
inline constexpr ui::Rgba kInk = palette::kInk;
inline constexpr ui::Rgba kSoftInk = palette::kSoftInk;
inline constexpr ui::Rgba kAccent = palette::kViolet;
inline constexpr ui::Rgba kQuiet = palette::kQuiet;
inline constexpr ui::Rgba kGold = palette::kGold;
inline constexpr ui::Rgba kCheck{0.22f, 0.62f, 0.34f, 1};
inline constexpr ui::Rgba kWhite = palette::kWhite;

} // namespace brastel::engage_look
