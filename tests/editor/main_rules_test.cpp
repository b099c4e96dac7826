/*
 * Checks the rules behind the preview and the upload wait without opening a scene. FigureViewState
 * keeps zoom, turn and mirroring in its own fields and changes them one press at a time, so the
 * tests step it and read it back. The preview count and the upload wait are plain functions of a
 * number, which lets tables cover the values around each threshold.
 */
#include "editor/main_rules.h"

#include <gtest/gtest.h>

namespace {

using brastel::editor::FigureViewState;

TEST(FigureView, ZoomEndsOneStepPastItsLimits) {
    FigureViewState v;
    // From 1.0 in steps of 0.05, 24 presses nominally make 2.2, yet float rounding leaves the sum
    // below it, so press 25 is accepted and gives 2.25; after that the value stays put.
    for (int i = 0; i < 24; ++i) v.zoomIn();
    EXPECT_LT(v.m_nowSacle, 2.2f) << "24 presses stay just below the limit";
    v.zoomIn();
    EXPECT_NEAR(v.m_nowSacle, 2.25f, 1e-4);
    const float top = v.m_nowSacle;
    v.zoomIn();
    EXPECT_EQ(v.m_nowSacle, top);

    FigureViewState w;
    for (int i = 0; i < 10; ++i) w.zoomOut();
    EXPECT_NEAR(w.m_nowSacle, 0.5f, 1e-4);
    const float bottom = w.m_nowSacle;
    w.zoomOut();
    EXPECT_EQ(w.m_nowSacle, bottom);
}

TEST(FigureView, RotationWrapsAtAFullTurn) {
    FigureViewState v;
    for (int i = 0; i < 10; ++i) v.rotateLeft();
    EXPECT_EQ(v.m_rotate, -50);
    // Each press turns by 5 degrees: 10 give -50, and 62 more make 72 presses, a full 360.
    for (int i = 0; i < 62; ++i) v.rotateLeft();
    EXPECT_EQ(v.m_rotate, 0) << "the step that reaches -360 sets 0";
    for (int i = 0; i < 72; ++i) v.rotateRight();
    EXPECT_EQ(v.m_rotate, 0);
    v.rotateRight();
    v.rotateReset();
    EXPECT_EQ(v.m_rotate, 0);
}

TEST(FigureView, MirroringKeepsTheTilt) {
    FigureViewState v;
    for (int i = 0; i < 10; ++i) v.rotateLeft();
    EXPECT_EQ(v.rotationY(), 0);
    EXPECT_EQ(v.rotationZ(), -50);
    v.toggleMirror();
    EXPECT_EQ(v.m_hantennVal, -1);
    EXPECT_EQ(v.rotationY(), 180);
    // Flipped about the vertical axis with the screen turn reversed: the
    // figure shows the same tilt on screen.
    EXPECT_EQ(v.rotationZ(), 50);
    // The stored turn is not touched by mirroring; only rotationZ reverses its sign, so a second
    // toggle brings back -50.
    EXPECT_EQ(v.m_rotate, -50);
    v.toggleMirror();
    EXPECT_EQ(v.rotationY(), 0);
    EXPECT_EQ(v.rotationZ(), -50);
}

TEST(PreviewCounter, PromptOnTheFifthReturnAndStopAtEight) {
    struct {
        int32_t stored;
        bool review;
        int32_t written; // -1: nothing written
    } cases[] = {
        {0, false, 1}, {3, false, 4}, {4, true, 5}, {5, false, 6}, {7, false, 8}, {8, false, -1}, {12, false, -1},
    };
    for (const auto& c : cases) {
        auto v = brastel::editor::countPreviewVisit(c.stored);
        EXPECT_EQ(v.showReview, c.review) << "stored " << c.stored;
        // An empty store means nothing to write, as at 8; the prompt comes only when 4 turns into
        // 5.
        EXPECT_EQ(v.store.value_or(-1), c.written) << "stored " << c.stored;
    }
}

TEST(UploadWait, RemainingTimeAsMinutesAndSeconds) {
    struct {
        int64_t elapsed;
        bool allowed;
        const char* clock;
    } cases[] = {
        {0, false, "59:58"}, {1, false, "59:57"}, {3500, false, "01:38"}, {3597, false, "00:01"},
        {3598, true, nullptr}, {3600, true, nullptr}, {100000, true, nullptr},
        // A clock set back past the last upload must not lock the user out.
        {-1, true, nullptr}, {-86400, true, nullptr},
    };
    // The wait lasts 3598 seconds: at 3500 elapsed, 98 remain, shown as 01:38.
    for (const auto& c : cases) {
        EXPECT_EQ(brastel::editor::uploadAllowed(c.elapsed), c.allowed) << "elapsed " << c.elapsed;
        if (c.clock) {
            EXPECT_EQ(brastel::editor::uploadWaitText(c.elapsed),
                      std::string("Please wait\nuntil the next upload\n") + c.clock)
                << "elapsed " << c.elapsed;
        }
    }
}

} // namespace
