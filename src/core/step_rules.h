// The size, move and turn steps of the editors with their limits, as plain
// data: the part editor and the face editor run the same step code over
// their own table, and a check of loaded records can read the same limits.
#pragma once

namespace brastel {

struct StepRules {
    float scaleStep;
    float scaleMin, scaleMax; // a size shrinks only while >= min, grows only while < max
    float moveStep;
    float rotateStep; // degrees; the angle comes back to 0 at a full turn
    float yMin, yMax; // up only while < yMax, down only while >= yMin
    float xMin, xMax; // left only while >= xMin, right only while <= xMax
};

// The part editor's armour slots (codes 1-14).
inline constexpr StepRules kPartEditorSteps{0.02f, 0.05f, 2.5f, 3, 5, -900, 900, -800, 800};
// The face editor's mouth, eyes and eyebrows (codes 400-402).
inline constexpr StepRules kFaceEditorSteps{0.02f, 0.2f, 2.0f, 0.5f, 1, -900, 900, -800, 800};

// The jewel layer's numbers: the box a step may move a jewel within (strict
// bounds; the top is higher than PosMaxY so jewels reach the top of the
// helmet), the size range and the three steps, and the line below which a
// dropped jewel is deleted.
struct JewelRules {
    float posMaxX, posMaxY, moveTopY;
    float scaleMin, scaleMax;
    float moveStep, scaleStep, turnStep;
    float deleteLineY;
};
inline constexpr JewelRules kJewelSteps{800, 1110, 1332, 0.1f, 6, 5, 0.02f, 5, -850};

// How far from the figure's centre a drag can place a jewel. A drag has no
// bounds but the screen: in the editing placement (scale 0.75) the widest
// window shape the app fits, 21:9, reaches about 2,990 units sideways, and
// no window reaches further up.
inline constexpr float kJewelDragReach = 3000;

// One press of a size, move or rotate button.
enum class Step { Zoom, Pann, ZoomH, PannH, ZoomW, PannW, Up, Down, Left, Right, RotateLeft, RotateRight };

// A turn by `delta` that comes back to 0 on reaching a full turn.
inline float rotateStep(float rotate, float delta) {
    float r = rotate + delta;
    if (delta < 0 && r <= -360) r = 0;
    if (delta > 0 && r >= 360) r = 0;
    return r;
}

// Applies one step under `rules` to a slot with the fields Scale, ScaleW, X,
// Y and rotate (an armour slot or a face part). Every limit is tested before
// the step is taken, so a value may end one step past it. Which buttons a
// slot offers is the editor's business, not this function's.
template <class Slot>
void applyStepRule(Step step, const StepRules& rules, Slot& s) {
    switch (step) {
    case Step::Zoom:
        if (s.Scale < rules.scaleMax) s.Scale += rules.scaleStep;
        s.ScaleW = s.Scale;
        break;
    case Step::Pann:
        if (s.Scale >= rules.scaleMin) s.Scale -= rules.scaleStep;
        s.ScaleW = s.Scale;
        break;
    case Step::ZoomH:
        if (s.Scale < rules.scaleMax) s.Scale += rules.scaleStep;
        break;
    case Step::PannH:
        if (s.Scale >= rules.scaleMin) s.Scale -= rules.scaleStep;
        break;
    case Step::ZoomW:
        if (s.ScaleW < rules.scaleMax) s.ScaleW += rules.scaleStep;
        break;
    case Step::PannW:
        if (s.ScaleW >= rules.scaleMin) s.ScaleW -= rules.scaleStep;
        break;
    case Step::Up:
        if (s.Y < rules.yMax) s.Y += rules.moveStep;
        break;
    case Step::Down:
        if (s.Y >= rules.yMin) s.Y -= rules.moveStep;
        break;
    case Step::Left:
        if (s.X >= rules.xMin) s.X -= rules.moveStep;
        break;
    case Step::Right:
        if (s.X <= rules.xMax) s.X += rules.moveStep;
        break;
    case Step::RotateLeft: s.rotate = rotateStep(s.rotate, -rules.rotateStep); break;
    case Step::RotateRight: s.rotate = rotateStep(s.rotate, rules.rotateStep); break;
    }
}

} // namespace brastel
