// The rules of the part editor that need no views: the order of the slot
// walk, which buttons a slot shows, the length of its thumbnail strip, the
// size/move/rotate steps with their limits, and what a pick changes.
#pragma once

#include <array>
#include <cstdint>

#include "core/item_info.h"
#include "core/step_rules.h"

namespace brastel::editor {

// The part editor's limits and steps (core/step_rules.h), under its own names.
inline constexpr float SCALE_MAX = kPartEditorSteps.scaleMax;
inline constexpr float SCALE_MIN = kPartEditorSteps.scaleMin;
inline constexpr float POSY_MAX = kPartEditorSteps.yMax, POSY_MIN = kPartEditorSteps.yMin;
inline constexpr float POSX_MAX = kPartEditorSteps.xMax, POSX_MIN = kPartEditorSteps.xMin;
inline constexpr float kScaleStep = kPartEditorSteps.scaleStep;
inline constexpr float kMoveStep = kPartEditorSteps.moveStep;
inline constexpr float kRotateStep = kPartEditorSteps.rotateStep;

// The slots in the order Next walks them; Back walks it backwards.
inline constexpr std::array<int32_t, 19> kSlotWalk = {200, 201, 202, 203, 1, 2,  3,  4,  5,  6,
                                                      7,   8,   9,   10,  11, 12, 13, 14, 100};

// The slot after / before `code` in the walk; the first and last slot have
// no neighbour on their open side and return themselves.
int32_t nextSlot(int32_t code);
int32_t prevSlot(int32_t code);

// Which buttons a slot shows besides its colour buttons.
enum class ControlsGroup {
    Layer,  // Back (not in the first slot), Next
    Centre, // Back, Next, width and height size, up and down
    Paired, // Back, Next, rotate, uniform size, four moves
    Jewel,  // Back, Preview
};
ControlsGroup controlsGroupOf(int32_t code);

// Number of cells in a slot's strip: its catalogue entries plus the spacer.
int stripConstraintCount(int32_t code);

using brastel::rotateStep;
using brastel::Step;

// Applies one step under `rules` to the armour slot `code` of the live
// design (applyStepRule). Returns false when the button does not serve this
// code (nothing changed).
bool applyStep(Step step, int32_t code, const StepRules& rules = kPartEditorSteps);

// What a pick of (itemID, colour count, default scale) does to a slot of
// codes 1-14 or 200-203. Another part of an armour slot resets both sizes to
// the part's default scale and takes its colour count; the part already
// shown changes nothing. Layers always take the part (they have no size).
void applyPartPick(int32_t code, int32_t itemID, int32_t itemColortype, float defaultscale);

// The slot's current part, colour count and the scale the slot walk hands to
// doSelect when it re-applies the part.
struct CurrentPart {
    int32_t itemID = 0;
    int32_t colorType = 1;
    float scale = 1;
};
CurrentPart currentPart(int32_t code);

// Colour count the colour buttons follow for a slot of the walk.
int32_t slotColorType(int32_t code);
// The colour colour button k (1..3) shows for a slot; nullptr when the slot
// has no such colour.
Color* slotColor(int32_t code, int k);

} // namespace brastel::editor
