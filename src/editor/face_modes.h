// The face editor's rules that need no views: its four modes with their
// codes, the live-design fields each one edits, the colour each colour
// button stands for, which size, move and turn steps a mode offers, and what
// a pick changes. The steps themselves run the shared step code over the
// face editor's table (kFaceEditorSteps).
#pragma once

#include <array>
#include <cstdint>

#include "core/item_info.h"
#include "core/step_rules.h"

namespace brastel::editor {

// selectMode1 … selectMode4: skin, mouth, eyes, eyebrows.
inline constexpr std::array<int32_t, 4> kFaceModes = {ItemType::skin, ItemType::mouth, ItemType::eye, ItemType::eyeB};
inline constexpr int kMaxFaceColours = 4;

// Whether a mode has a button for `step`: the mouth has sizes and up/down
// only (no horizontal position, no angle); eyes and eyebrows every step but
// the uniform size; the skin none.
bool faceStepServes(int32_t code, Step step);

// One press under `rules` on the mode's face part. Returns false (nothing
// changed) when the mode has no such button.
bool applyFaceStep(Step step, int32_t code, const StepRules& rules = kFaceEditorSteps);

// What a pick does: the mouth takes the part and its colour count; eyes and
// eyebrows the part; the skin its colour count. Sizes, places and angles
// stay, and the colours of a part with fewer colours are kept.
void applyFacePick(int32_t code, int32_t itemID, int32_t itemColortype);

// The mode's part (g_bodyImgID, g_lipID, g_eyeID, g_eyeBID).
int32_t faceCurrentID(int32_t code);
// The colour count its colour buttons follow (g_…colorType).
int32_t faceColorType(int32_t code);
// The field colour button k (1 … 4) writes to; nullptr when the button has
// no field in this mode (skin and eyebrows have one colour, the mouth three).
Color* faceColor(int32_t code, int k);

} // namespace brastel::editor
