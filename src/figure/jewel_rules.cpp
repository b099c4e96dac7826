#include "figure/jewel_rules.h"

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

} // namespace brastel::jewel
