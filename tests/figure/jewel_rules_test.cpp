#include "figure/jewel_rules.h"

#include <gtest/gtest.h>

namespace {

using namespace brastel::jewel;

TEST(JewelRules, MovesStayStrictlyInsideTheBox) {
    struct {
        Vec2 from;
        float dx, dy;
        Vec2 to;
    } cases[] = {
        {{797.5f, 0}, 5, 0, {797.5f, 0}},     // 802.5 is not below 800
        {{797.5f, 0}, -5, 0, {792.5f, 0}},
        {{-795, 0}, -5, 0, {-795, 0}},        // -800 is not above -800
        {{0, 1325}, 0, 5, {0, 1330}},
        {{0, 1330}, 0, 5, {0, 1330}},         // 1335 reaches past the top
        {{0, -1105}, 0, -5, {0, -1105}},      // -1110 is not above -1110
        {{0, -1100}, 0, -5, {0, -1105}},
        {{900, 0}, 5, 0, {900, 0}},           // dragged outside: a step does not bring it back
        {{805, 0}, -5, 0, {805, 0}},          // 800 is still not inside
        {{803, 0}, -5, 0, {798, 0}},          // 798 is inside again
        {{0, 1340}, 5, 0, {0, 1340}},         // sideways step outside the top
    };
    for (const auto& c : cases) {
        Vec2 got = moveBy(c.from, c.dx, c.dy);
        EXPECT_EQ(got, c.to) << "from (" << c.from.x << ", " << c.from.y << ") by (" << c.dx << ", " << c.dy << ")";
    }
}

TEST(JewelRules, SizeStepsTestTheLimitFirst) {
    EXPECT_NEAR(scaleUp(5.99f), 6.01f, 1e-4);
    EXPECT_NEAR(scaleUp(scaleUp(5.99f)), 6.01f, 1e-4);
    EXPECT_NEAR(scaleDown(0.11f), 0.09f, 1e-4);
    EXPECT_NEAR(scaleDown(scaleDown(0.11f)), 0.09f, 1e-4);
    EXPECT_EQ(scaleDown(0.1f), 0.1f) << "the lower bound is strict";
}

TEST(JewelRules, TurnsComeBackToZero) {
    float r = 0;
    for (int i = 0; i < 72; ++i) r = turnBy(r, 5);
    EXPECT_EQ(r, 0);
    r = 0;
    for (int i = 0; i < 71; ++i) r = turnBy(r, -5);
    EXPECT_EQ(r, -355);
    EXPECT_EQ(turnBy(r, -5), 0);
}

TEST(JewelRules, DeleteLine) {
    EXPECT_TRUE(belowDeleteLine(-851));
    EXPECT_TRUE(belowDeleteLine(-850.5f));
    EXPECT_FALSE(belowDeleteLine(-850));
    EXPECT_FALSE(belowDeleteLine(0));
}

} // namespace
