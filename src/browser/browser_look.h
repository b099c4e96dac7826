// The colours of the saved-design browser and its confirmations, in one
// place so the cells, the panel and the questions stay in one palette (the
// message panel's warm paper and violet).
#pragma once

#include "platform/ui/geometry.h"

namespace brastel::browser_look {

inline constexpr ui::Rgba kDim{0, 0, 0, 0.55f};
inline constexpr ui::Rgba kCard{0.97f, 0.95f, 0.91f, 1};
inline constexpr ui::Rgba kSheet{0.93f, 0.90f, 0.86f, 1};
inline constexpr ui::Rgba kCell{0.99f, 0.98f, 0.96f, 1};
inline constexpr ui::Rgba kStage{0.84f, 0.86f, 0.92f, 1};
inline constexpr ui::Rgba kInk{0.16f, 0.13f, 0.20f, 1};
inline constexpr ui::Rgba kSoftInk{0.36f, 0.32f, 0.40f, 1};
inline constexpr ui::Rgba kAccent{0.42f, 0.30f, 0.62f, 1};
inline constexpr ui::Rgba kQuiet{0.85f, 0.82f, 0.88f, 1};
inline constexpr ui::Rgba kDanger{0.78f, 0.22f, 0.24f, 1};
inline constexpr ui::Rgba kWhiteInk{1, 1, 1, 1};

} // namespace brastel::browser_look
