// The design history: one step per change seen, undo and redo walk them,
// a new change drops what could be redone, and the oldest steps go first.
#include <gtest/gtest.h>

#include "app/process_state.h"
#include "editor/design_history.h"

namespace {

using brastel::editor::DesignHistory;

// Every jewel made here gets the same itemAddID, which is enough because no test holds more than
// one at a time.
structJewel jewel(int32_t itemID) {
    structJewel j;
    j.itemID = itemID;
    j.itemAddID = 1;
    return j;
}

class DesignHistoryTest : public ::testing::Test {
protected:
    // The design and the history outlive a single test, so both start over here; otherwise one
    // test's steps would show up in the next one's counts.
    void SetUp() override {
        brastel::resetProcessState();
        DesignHistory::resetState();
    }
    void TearDown() override { brastel::resetProcessState(); }
    DesignHistory& history() { return DesignHistory::instance(); }
    // A reference into the live design: writing through it changes what the next record()
    // compares.
    static ArmorSlot& chest() { return util_ItemInfo::armor(2); }
};

TEST_F(DesignHistoryTest, NothingChangedRecordsNothing) {
    EXPECT_FALSE(history().record());
    EXPECT_FALSE(history().undo());
    EXPECT_FALSE(history().redo());
    EXPECT_FALSE(history().canUndo());
}

TEST_F(DesignHistoryTest, ChangesBetweenTwoRecordsAreOneStep) {
    chest().ID = 20001;
    chest().Scale = 1.2f;
    util_ItemInfo::g_listJewel.push_back(jewel(5));
    // Three edits, one record(): the step holds the whole difference since the last record, so a
    // single undo must revert all of them.
    EXPECT_TRUE(history().record());
    EXPECT_EQ(history().undoCount(), 1u);
    ASSERT_TRUE(history().undo());
    EXPECT_EQ(chest().ID, 0);
    EXPECT_FLOAT_EQ(chest().Scale, 1);
    EXPECT_TRUE(util_ItemInfo::g_listJewel.empty());
    ASSERT_TRUE(history().redo());
    EXPECT_EQ(chest().ID, 20001);
    ASSERT_EQ(util_ItemInfo::g_listJewel.size(), 1u);
    EXPECT_EQ(util_ItemInfo::g_listJewel[0].itemID, 5);
}

TEST_F(DesignHistoryTest, UndoTakesAChangeNotYetRecordedFirst) {
    chest().ID = 20001;
    history().record();
    chest().ID = 20002; // still pending when undo comes
    // undo() first records the pending 20002 as its own step and then takes it back, so the chest
    // lands on 20001 rather than 0 and redo can still reach 20002.
    ASSERT_TRUE(history().undo());
    EXPECT_EQ(chest().ID, 20001);
    ASSERT_TRUE(history().redo());
    EXPECT_EQ(chest().ID, 20002);
}

TEST_F(DesignHistoryTest, ANewChangeAfterUndoDropsTheRedoSteps) {
    chest().ID = 20001;
    history().record();
    history().undo();
    EXPECT_TRUE(history().canRedo());
    // A different slot from the undone one, so the later check on 30001 also shows that the
    // refused redo left the design alone.
    util_ItemInfo::armor(3).ID = 30001;
    history().record();
    EXPECT_FALSE(history().canRedo());
    EXPECT_FALSE(history().redo());
    EXPECT_EQ(util_ItemInfo::armor(3).ID, 30001);
}

TEST_F(DesignHistoryTest, AResetIsAStepLikeAnyOther) {
    chest().ID = 20001;
    util_ItemInfo::g_listJewel.push_back(jewel(5));
    history().record();
    util_ItemInfo::resetData();
    history().record();
    ASSERT_TRUE(history().undo());
    EXPECT_EQ(chest().ID, 20001);
    EXPECT_EQ(util_ItemInfo::g_listJewel.size(), 1u);
}

TEST_F(DesignHistoryTest, KeepsTheNewestStepsAndDropsTheOldest) {
    // Twenty more than the limit, so the steps from 0 to 1 up to 19 to 20 fall off the old end.
    const int steps = int(DesignHistory::kMaxSteps) + 20;
    for (int i = 1; i <= steps; ++i) {
        chest().ID = i;
        history().record();
    }
    EXPECT_EQ(history().undoCount(), DesignHistory::kMaxSteps);
    // undo() returns false once no step is left, which ends the loop.
    while (history().undo()) {
    }
    // The oldest step kept goes from 20 to 21, so undoing everything stops at 20, not at the
    // initial 0.
    EXPECT_EQ(chest().ID, steps - int(DesignHistory::kMaxSteps));
}

TEST_F(DesignHistoryTest, RebaseTakesTheLiveDesignWithoutAStep) {
    chest().ID = 20001;
    // The live design becomes the baseline for record(), so 20001 no longer counts as a change.
    history().rebase();
    EXPECT_FALSE(history().record());
    EXPECT_FALSE(history().canUndo());
}

TEST_F(DesignHistoryTest, ProcessResetForgetsTheSteps) {
    chest().ID = 20001;
    history().record();
    brastel::resetProcessState();
    EXPECT_FALSE(history().canUndo());
    // Live design and baseline must agree after the reset; if just one still held 20001, this
    // would record a step.
    EXPECT_FALSE(history().record());
}

} // namespace
