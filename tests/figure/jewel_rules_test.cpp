#include "figure/jewel_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

// Sixty new jewels once landed on one point, out of reach under each other.
TEST(JewelRules, NewJewelsSpreadFromTheChestMiddle) {
    EXPECT_EQ(newJewelPlace(0), (Vec2{0, 0}));
    for (size_t n = 1; n < size_t(util_ItemInfo::MAXItemCnt); ++n) {
        const Vec2 p = newJewelPlace(n);
        SCOPED_TRACE("jewel " + std::to_string(n));
        EXPECT_LT(std::fabs(p.x), PosMaxX);
        EXPECT_LT(std::fabs(p.y), PosMaxY);
        // Each one clear of every earlier one, and the latest near the last.
        for (size_t k = 0; k < n; ++k) {
            const Vec2 q = newJewelPlace(k);
            EXPECT_GT(std::hypot(p.x - q.x, p.y - q.y), 15.0f) << "too close to jewel " << k;
        }
        const Vec2 prev = newJewelPlace(n - 1);
        EXPECT_LT(std::hypot(p.x - prev.x, p.y - prev.y), 400.0f);
    }
}

// A navy jewel on a black garment could not be seen.
TEST(JewelRules, ANewJewelReadsOnThePartUnderIt) {
    const Color navy = util_ItemInfo::kDefaultJewelColor1;
    const Color black = Color::rgb255(10, 10, 12), white = Color::rgb255(245, 245, 245);
    const Color red = Color::rgb255(200, 20, 20);
    struct Case {
        const char* what;
        Color chosen, under;
        bool keepsChosen;
    } cases[] = {
        {"the default on black", navy, black, false},
        {"the default on white", navy, white, true},
        {"a colour the user chose, even on black", Color::rgb255(5, 5, 5), black, true},
        {"a colour the user chose on white", red, white, true},
    };
    for (const Case& c : cases) {
        const Color got = newJewelColour(c.chosen, c.under);
        EXPECT_EQ(got == c.chosen, c.keepsChosen) << c.what;
        EXPECT_GT(std::fabs(luminance(got) - luminance(c.under)), c.keepsChosen ? -1.0f : 0.25f) << c.what;
    }
}
