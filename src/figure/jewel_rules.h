// The rules of the jewel layer under the jewel view's own names; the numbers
// are those of kJewelSteps (core/step_rules.h), which the check of loaded
// records reads too. Kept apart from the views so the rules read (and test)
// on their own.
#pragma once

#include "core/item_info.h"
#include "core/step_rules.h"

namespace brastel::jewel {

inline constexpr float PosMaxX = kJewelSteps.posMaxX;
inline constexpr float PosMaxY = kJewelSteps.posMaxY;
// A step may move a jewel only while it stays below this height: the box is
// taller upwards than PosMaxY so jewels reach the top of the helmet.
inline constexpr float kMoveTopY = kJewelSteps.moveTopY;
inline constexpr float MAXScale = kJewelSteps.scaleMax;
inline constexpr float MINScale = kJewelSteps.scaleMin;
inline constexpr float kMoveStep = kJewelSteps.moveStep;
inline constexpr float kScaleStep = kJewelSteps.scaleStep;
inline constexpr float kTurnStep = kJewelSteps.turnStep;
// A jewel dropped with its local y below this line is deleted.
inline constexpr float kDeleteLineY = kJewelSteps.deleteLineY;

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
