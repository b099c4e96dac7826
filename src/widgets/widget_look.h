// The colours of the cards, sheets and questions every panel of the app
// shows (the saved-design browser, the shared designs, the share sheet, the
// confirmations), in one place so they stay in one palette: the message
// panel's warm paper and violet.
#pragma once

#include "core/palette.h"

namespace brastel::widget_look {

inline constexpr ui::Rgba kDim = palette::kDim;
inline constexpr ui::Rgba kCard = palette::kPaper;
inline constexpr ui::Rgba kSheet{0.93f, 0.90f, 0.86f, 1};
inline constexpr ui::Rgba kCell{0.99f, 0.98f, 0.96f, 1};
inline constexpr ui::Rgba kStage{0.84f, 0.86f, 0.92f, 1};
inline constexpr ui::Rgba kInk = palette::kInk;
inline constexpr ui::Rgba kSoftInk = palette::kSoftInk;
inline constexpr ui::Rgba kAccent = palette::kViolet;
inline constexpr ui::Rgba kQuiet = palette::kQuiet;
inline constexpr ui::Rgba kDanger{0.78f, 0.22f, 0.24f, 1};
inline constexpr ui::Rgba kWhiteInk = palette::kWhite;

} // namespace brastel::widget_look
