#include "figure/jewel_rules.h"

#include <cmath>

namespace brastel::jewel {

Vec2 moveBy(Vec2 pos, float dx, float dy) {
    const Vec2 next{pos.x + dx, pos.y + dy};
    const bool inside = next.y < kMoveTopY && next.x > -PosMaxX && next.x < PosMaxX && next.y > -PosMaxY;
    return inside ? next : pos;
}

float turnBy(float rotate, float delta) {
    float r = rotate + delta;
    if (delta < 0 && r <= -360) r = 0;
    if (delta > 0 && r >= 360) r = 0;
    return r;
}

Vec2 newJewelPlace(size_t n) {
    // The golden angle spreads the points evenly; the radius grows with the
    // square root so the spiral stays about one spacing apart. 60 jewels
    // reach a radius of about 190, well inside the jewel box.
    constexpr float kGoldenAngle = 2.39996323f;
    constexpr float kSpacing = 25;
    const float k = float(n);
    const float r = kSpacing * std::sqrt(k);
    return {r * std::cos(k * kGoldenAngle), r * std::sin(k * kGoldenAngle)};
}

float luminance(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

Color newJewelColour(Color chosen, Color under) {
    constexpr float kReadable = 0.25f; // luminance apart that still reads at a glance
    if (chosen != util_ItemInfo::kDefaultJewelColor1) return chosen;
    if (std::fabs(luminance(chosen) - luminance(under)) >= kReadable) return chosen;
    return luminance(under) < 0.5f ? Color::rgb255(255, 214, 90) : Color::rgb255(20, 30, 110);
}

} // namespace brastel::jewel
