// The numbers of the jewel layer: the box a step may move a jewel within, the
// size and angle steps, and the line below which a dropped jewel is deleted.
// Kept apart from the views so the rules read (and test) on their own.
#pragma once

#include "core/item_info.h"

namespace brastel::jewel {

inline constexpr float PosMaxX = 800;
inline constexpr float PosMaxY = 1110;
// A step may move a jewel only while it stays below this height: the box is
// taller upwards than PosMaxY so jewels reach the top of the helmet.
inline constexpr float kMoveTopY = 1332;
inline constexpr float MAXScale = 6;
inline constexpr float MINScale = 0.1f;
inline constexpr float kMoveStep = 5;
inline constexpr float kScaleStep = 0.02f;
inline constexpr float kTurnStep = 5;
// A jewel dropped with its local y below this line is deleted.
inline constexpr float kDeleteLineY = -850;

// One size step. The limit is tested before the step, so the scale may end
// one step past it.
inline float scaleUp(float scale) { return scale < MAXScale ? scale + kScaleStep : scale; }
inline float scaleDown(float scale) { return scale > MINScale ? scale - kScaleStep : scale; }

// A move by (dx, dy), taken only when the new position lies strictly inside
// the box; a jewel already outside (after a drag) stays where it is unless
// the step brings it back in.
Vec2 moveBy(Vec2 pos, float dx, float dy);

// A turn by `delta` degrees; the angle that reaches a full turn becomes 0.
float turnBy(float rotate, float delta);

inline bool belowDeleteLine(float localY) { return localY < kDeleteLineY; }

} // namespace brastel::jewel
