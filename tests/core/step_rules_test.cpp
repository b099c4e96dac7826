// The face editor's table through the shared step code: the limits are
// tested before each step, on a face part of the live design.
#include "core/step_rules.h"

#include <gtest/gtest.h>

#include "core/item_info.h"

namespace brastel {
namespace {

// Each row steps twice from a start near a limit. Since the limit is tested before the step, a
// value may overshoot it once: 1.99 goes to 2.01 and then stays. Turning right wraps from 359 to
// 0, while turning left runs on to -1 and -2.
TEST(StepRules, FaceEditorTableOnAFacePart) {
    enum Field { Scale, ScaleW, X, Y, Rot };
    struct {
        Step step;
        Field field;
        float start, afterOne, afterTwo;
    } cases[] = {
        {Step::ZoomH, Scale, 1.99f, 2.01f, 2.01f},  {Step::PannH, Scale, 0.2f, 0.18f, 0.18f},
        {Step::ZoomW, ScaleW, 1.99f, 2.01f, 2.01f}, {Step::PannW, ScaleW, 0.2f, 0.18f, 0.18f},
        {Step::Up, Y, 899.5f, 900, 900},            {Step::Down, Y, -900, -900.5f, -900.5f},
        {Step::Right, X, 800, 800.5f, 800.5f},      {Step::Left, X, -800, -800.5f, -800.5f},
        {Step::RotateRight, Rot, 358, 359, 0},      {Step::RotateLeft, Rot, 0, -1, -2},
    };
    for (const auto& c : cases) {
        util_ItemInfo::resetData();
        FaceSlot& eyes = util_ItemInfo::face(ItemType::eye);
        float* f = c.field == Scale ? &eyes.Scale : c.field == ScaleW ? &eyes.ScaleW : c.field == X ? &eyes.X
                 : c.field == Y     ? &eyes.Y
                                    : &eyes.rotate;
        *f = c.start;
        applyStepRule(c.step, kFaceEditorSteps, eyes);
        // The tolerance is for steps such as 0.02, which a float cannot hold exactly.
        EXPECT_NEAR(*f, c.afterOne, 1e-4) << "step " << int(c.step) << " from " << c.start;
        applyStepRule(c.step, kFaceEditorSteps, eyes);
        EXPECT_NEAR(*f, c.afterTwo, 1e-4) << "step " << int(c.step) << " second press";
    }
    // The slot belongs to the shared design, so the last row's change is cleared for later tests.
    util_ItemInfo::resetData();
}

TEST(StepRules, ThreeHundredSixtyTurnsComeBackToZero) {
    FaceSlot s;
    // Whole degrees are exact in a float, so the sum gathers no rounding error and the result can
    // be compared exactly.
    for (int i = 0; i < 360; ++i) applyStepRule(Step::RotateRight, kFaceEditorSteps, s);
    EXPECT_EQ(s.rotate, 0);
}

} // namespace
} // namespace brastel
