/*
 * Checks the rules behind the editor's buttons without building a scene: the order of slots, which
 * controls a slot gets, how far a step may go, and what a part pick or a colour lookup touches.
 * The functions under test take a slot code and work on the shared design state in util_ItemInfo.
 * A test therefore sets up a slot through a reference, calls the function, and reads the same slot
 * back. The walk tests pass nothing but codes and need no fixture, while the others rely on the
 * state being reset around them.
 */
#include "editor/part_steps.h"

#include <gtest/gtest.h>

#include "core/item_sort.h"

namespace {

using namespace brastel::editor;

// The design state is global to the process. Resetting before a test gives it known defaults, and
// resetting afterwards keeps its edits from reaching other suites.
class PartSteps : public ::testing::Test {
protected:
    void SetUp() override { util_ItemInfo::resetData(); }
    void TearDown() override { util_ItemInfo::resetData(); }
};

TEST(SlotWalk, NextAndBackFollowTheWalk) {
    // The ends hold still: back from 200 stays at 200 and next from 100 stays at 100. The codes
    // are not in numeric order, so 203 leads to 1 and 14 to 100.
    struct {
        int32_t from, next, back;
    } cases[] = {
        {200, 201, 200}, {201, 202, 200}, {203, 1, 202}, {1, 2, 203}, {10, 11, 9},
        {12, 13, 11},    {14, 100, 13},   {100, 100, 14},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nextSlot(c.from), c.next) << "from " << c.from;
        EXPECT_EQ(prevSlot(c.from), c.back) << "from " << c.from;
    }
}

TEST(SlotWalk, NineteenNextsVisitEverySlotOnce) {
    int32_t code = 200;
    std::vector<int32_t> seen{code};
    // The start slot plus 18 moves makes the 19 entries of the walk. The assignment inside the
    // call both advances the code and records it.
    for (int i = 0; i < 18; ++i) seen.push_back(code = nextSlot(code));
    EXPECT_EQ(seen, std::vector<int32_t>(kSlotWalk.begin(), kSlotWalk.end()));
    for (int i = 0; i < 18; ++i) code = prevSlot(code);
    EXPECT_EQ(code, 200);
}

TEST(SlotWalk, ControlsGroupAndStripLength) {
    // Code 403 is not a stop on the walk. It still gets an answer, the Layer group and a count of
    // 1.
    struct {
        int32_t code;
        ControlsGroup group;
        int cells;
    } cases[] = {
        {200, ControlsGroup::Layer, 9},   {201, ControlsGroup::Layer, 9},   {202, ControlsGroup::Layer, 11},
        {203, ControlsGroup::Layer, 10},  {1, ControlsGroup::Centre, 18},   {2, ControlsGroup::Centre, 19},
        {3, ControlsGroup::Paired, 24},   {4, ControlsGroup::Paired, 24},   {5, ControlsGroup::Paired, 16},
        {6, ControlsGroup::Paired, 16},   {7, ControlsGroup::Paired, 7},    {8, ControlsGroup::Paired, 7},
        {9, ControlsGroup::Paired, 19},   {10, ControlsGroup::Paired, 19},  {11, ControlsGroup::Centre, 10},
        {12, ControlsGroup::Centre, 21},  {13, ControlsGroup::Paired, 20},  {14, ControlsGroup::Paired, 20},
        {100, ControlsGroup::Jewel, 202}, {403, ControlsGroup::Layer, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(controlsGroupOf(c.code), c.group) << "code " << c.code;
        EXPECT_EQ(stripConstraintCount(c.code), c.cells) << "code " << c.code;
    }
}

// Each row: a slot, a starting value, the step, and the values after one and
// after a second press (the limit is tested before each step).
TEST_F(PartSteps, LimitsAreTestedBeforeTheStep) {
    enum Field { Scale, ScaleW, X, Y, Rot };
    // The limits differ at the exact value. Up from 897 reaches 900 and stops there, but Down from
    // -897 reaches -900 and still steps to -903. Sideways, 800 also allows one more step, to 803.
    // Angles wrap instead of stopping: 355 + 5 and -355 - 5 both give 0.
    struct {
        int32_t code;
        Step step;
        Field field;
        float start, afterOne, afterTwo;
    } cases[] = {
        {1, Step::ZoomH, Scale, 2.49f, 2.51f, 2.51f},   {1, Step::PannH, Scale, 0.05f, 0.03f, 0.03f},
        {2, Step::ZoomW, ScaleW, 2.49f, 2.51f, 2.51f},  {1, Step::PannW, ScaleW, 0.05f, 0.03f, 0.03f},
        {3, Step::Zoom, Scale, 2.49f, 2.51f, 2.51f},    {5, Step::Pann, Scale, 0.05f, 0.03f, 0.03f},
        {3, Step::Up, Y, 897, 900, 900},                {3, Step::Up, Y, 894, 897, 900},
        {4, Step::Down, Y, -897, -900, -903},           {4, Step::Down, Y, -903, -903, -903},
        {9, Step::Left, X, -798, -801, -801},           {10, Step::Right, X, 798, 801, 801},
        {9, Step::Left, X, -800, -803, -803},           {10, Step::Right, X, 800, 803, 803},
        {11, Step::Right, X, 0, 3, 6},                  {12, Step::Left, X, 0, -3, -6},
        {13, Step::RotateLeft, Rot, 0, -5, -10},        {14, Step::RotateRight, Rot, 350, 355, 0},
        {6, Step::RotateLeft, Rot, -350, -355, 0},
    };
    for (const auto& c : cases) {
        // Each row starts from defaults, so a value left by the row before cannot decide the
        // result.
        util_ItemInfo::resetData();
        ArmorSlot& s = util_ItemInfo::armor(c.code);
        float* f = c.field == Scale ? &s.Scale : c.field == ScaleW ? &s.ScaleW : c.field == X ? &s.X
                 : c.field == Y     ? &s.Y
                                    : &s.rotate;
        *f = c.start;
        EXPECT_TRUE(applyStep(c.step, c.code));
        EXPECT_NEAR(*f, c.afterOne, 1e-4) << "code " << c.code << " step " << int(c.step) << " from " << c.start;
        // The result is not checked here, because this press may already be held by the limit. The
        // value alone tells whether it moved.
        applyStep(c.step, c.code);
        EXPECT_NEAR(*f, c.afterTwo, 1e-4) << "code " << c.code << " step " << int(c.step) << " second press";
    }
}

TEST_F(PartSteps, SeventyTwoTurnsComeBackToZero) {
    for (int i = 0; i < 72; ++i) applyStep(Step::RotateRight, 3);
    EXPECT_EQ(util_ItemInfo::armor(3).rotate, 0);
    // 71 turns from 0 give 355, the last angle before the wrap. Turning left from 0 gives -5, so
    // angles keep their sign and lie between -355 and 355.
    for (int i = 0; i < 71; ++i) applyStep(Step::RotateRight, 3);
    EXPECT_EQ(util_ItemInfo::armor(3).rotate, 355);
    applyStep(Step::RotateLeft, 4);
    EXPECT_EQ(util_ItemInfo::armor(4).rotate, -5);
}

TEST_F(PartSteps, UniformSizeMakesWidthFollowHeight) {
    ArmorSlot& s = util_ItemInfo::armor(3);
    s.Scale = 1.2f;
    // Starts with unequal sizes on purpose: the width must jump from 0.6 to the new height of
    // 1.22, not grow by its own step to 0.62.
    s.ScaleW = 0.6f;
    applyStep(Step::Zoom, 3);
    EXPECT_FLOAT_EQ(s.Scale, 1.22f);
    EXPECT_EQ(s.ScaleW, s.Scale);
}

TEST_F(PartSteps, HeightAndWidthButtonsChangeOneSizeOnly) {
    ArmorSlot& s = util_ItemInfo::armor(12);
    // From the default size of 1, height goes up to 1.02 and width down to 0.98, which shows that
    // neither button touches the other's field.
    applyStep(Step::ZoomH, 12);
    applyStep(Step::PannW, 12);
    EXPECT_FLOAT_EQ(s.Scale, 1.02f);
    EXPECT_FLOAT_EQ(s.ScaleW, 0.98f);
}

TEST_F(PartSteps, ButtonsThatDoNotServeASlotChangeNothing) {
    struct {
        int32_t code;
        Step step;
    } cases[] = {
        {1, Step::Zoom},   {2, Step::Pann},   {11, Step::RotateLeft}, {12, Step::RotateRight},
        {3, Step::ZoomH},  {4, Step::PannW},  {200, Step::Up},        {100, Step::Zoom},
    };
    for (const auto& c : cases) {
        util_ItemInfo::resetData();
        // Only armour codes have an armour slot to read, so 200 and 100 get a blank one, and for
        // them the false return is the whole check.
        const ArmorSlot before = ItemType::isArmor(c.code) ? util_ItemInfo::armor(c.code) : ArmorSlot{};
        EXPECT_FALSE(applyStep(c.step, c.code)) << "code " << c.code;
        if (ItemType::isArmor(c.code)) {
            EXPECT_EQ(util_ItemInfo::armor(c.code), before) << "code " << c.code;
        }
    }
}

TEST_F(PartSteps, PickingTheSamePartKeepsItsSizes) {
    ArmorSlot& s = util_ItemInfo::armor(3);
    applyPartPick(3, 30003, 2, 1.0f);
    s.Scale = 1.5f;
    s.ScaleW = 1.5f;
    s.X = -300;
    s.rotate = 20;
    // Same part id with another colour type and scale: both must be ignored, so the slot keeps 2
    // colours and its size of 1.5.
    applyPartPick(3, 30003, 3, 0.7f);
    EXPECT_EQ(s.colorType, 2);
    EXPECT_EQ(s.Scale, 1.5f);
    EXPECT_EQ(s.ScaleW, 1.5f);
    EXPECT_EQ(s.rotate, 20);
}

TEST_F(PartSteps, PickingAnotherPartResetsBothSizesOnly) {
    ArmorSlot& s = util_ItemInfo::armor(1);
    s.Scale = 1.8f;
    s.ScaleW = 0.4f;
    s.Y = 200;
    s.LR = 1;
    const Color c2 = s.Color2;
    // A new id replaces the part, its colour type and both sizes, which go from 1.8 and 0.4 to
    // 0.9. Position, LR and colours stay with the slot.
    applyPartPick(1, 10004, 3, 0.9f);
    EXPECT_EQ(s.ID, 10004);
    EXPECT_EQ(s.colorType, 3);
    EXPECT_EQ(s.Scale, 0.9f);
    EXPECT_EQ(s.ScaleW, 0.9f);
    EXPECT_EQ(s.Y, 200);
    EXPECT_EQ(s.LR, 1);
    EXPECT_EQ(s.Color2, c2);
}

TEST_F(PartSteps, LayersAlwaysTakeThePick) {
    applyPartPick(202, 300003, 1, 1.0f);
    EXPECT_EQ(util_ItemInfo::layer(202).ImgID, 300003);
    EXPECT_EQ(currentPart(202).scale, 1.0f);
    // For armour, the current part is read from the live slot, so a size changed after the pick is
    // what comes back.
    util_ItemInfo::armor(5).Scale = 1.3f;
    util_ItemInfo::armor(5).ID = 50001;
    EXPECT_EQ(currentPart(5).itemID, 50001);
    EXPECT_EQ(currentPart(5).scale, 1.3f);
}

TEST_F(PartSteps, ColourButtonsFollowTheSlot) {
    util_ItemInfo::armor(7).colorType = 3;
    EXPECT_EQ(slotColorType(7), 3);
    EXPECT_EQ(slotColorType(100), 1);
    // Compares addresses, not colours: the lookup returns a pointer into the live state, so
    // writing through it changes the slot itself. Layers and the jewel slot have a single colour
    // here, and asking them for a second or third gives null.
    EXPECT_EQ(slotColor(7, 2), &util_ItemInfo::armor(7).Color2);
    EXPECT_EQ(slotColor(100, 1), &util_ItemInfo::g_jewelColor1);
    EXPECT_EQ(slotColor(201, 1), &util_ItemInfo::layer(201).color);
    EXPECT_EQ(slotColor(201, 2), nullptr);
    EXPECT_EQ(slotColor(100, 3), nullptr);
}

} // namespace
