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

// Where the n-th new jewel of a figure appears (n = jewels already on it):
// the first in the middle of the chest, each later one a little further
// round a sunflower spiral, so a run of new jewels never piles up on one
// point and each lands next to the one before.
Vec2 newJewelPlace(size_t n);

// The colour a new jewel takes: the colour button's, unless the user has not
// chosen one yet (it is still the default) and that default hardly differs
// from the part under the new jewel; then a light gold, or a deep navy on
// light parts, that reads on it.
Color newJewelColour(Color chosen, Color under);
// Relative luminance (0 black .. 1 white), for telling colours apart.
float luminance(Color c);

} // namespace brastel::jewel
