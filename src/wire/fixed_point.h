// The record's fixed-point rule: value x 100000 in single precision, truncated
// toward zero; read back as the integer divided by 100000 in single precision.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace brastel {

inline constexpr float SAVE_PRM = 100000.0f;
inline constexpr float SAVE_PRM2 = 100000.0f;

inline int32_t toFixed(float value) {
    float scaled = value * SAVE_PRM; // single precision on purpose
    // Out-of-range products would be undefined behaviour in the cast; only
    // hostile or corrupt input gets here, so saturate (and map NaN to 0).
    if (std::isnan(scaled)) return 0;
    if (scaled >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (scaled <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled); // truncates toward zero
}

inline float fromFixed(int32_t stored) { return static_cast<float>(stored) / SAVE_PRM2; }

} // namespace brastel
