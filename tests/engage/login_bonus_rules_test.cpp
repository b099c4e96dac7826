// The login bonus without scenes: the sequence, the pictures, the check's
// text and the countdown text.
#include <gtest/gtest.h>

#include "engage/login_bonus_panel.h"
#include "platform/md5.h"
#include "shared/util_login_bonus.h"

namespace {

TEST(LoginBonusRules, SequenceAndPictures) {
    struct {
        int32_t type, id, step;
    } cases[] = {
        {1, 12000, 1}, {3, 32001, 2}, {1, 12001, 3}, {4, 42000, 4}, {1, 12002, 5},
        {3, 32000, 6}, {4, 42001, 7}, {1, 12003, 8},
        {1, 12004, 0}, // the next blade is no bonus part
        {2, 12000, 0}, // a bonus ID under another type code
        {0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(util_loginBonus::bonusItemChk(c.type, c.id), c.step) << c.type << "/" << c.id;
        if (c.step) {
            EXPECT_EQ(util_loginBonus::getBitemType(c.step), c.type) << "step " << c.step;
            EXPECT_EQ(util_loginBonus::getBitemID(c.step), c.id) << "step " << c.step;
        }
    }
    for (int32_t outside : {-1, 0, 9}) {
        EXPECT_EQ(util_loginBonus::getBitemType(outside), 0) << outside;
        EXPECT_EQ(util_loginBonus::getBitemID(outside), 0) << outside;
    }
    EXPECT_EQ(util_loginBonus::picturePath(1, 12000), "sw/bladeSq/12000");
    EXPECT_EQ(util_loginBonus::picturePath(2, 22000), "sw/tubaSq/22000");
    EXPECT_EQ(util_loginBonus::picturePath(3, 32001), "sw/tukaSq/32001");
    EXPECT_EQ(util_loginBonus::picturePath(4, 42000), "sw/kashiraSq/42000");
    EXPECT_EQ(util_loginBonus::picturePath(7, 70000), "sw/70000");
}

// The check's text is what existing installations have stored: MD5 of the
// decimal sum of time and count, the salt, then the first-start time.
TEST(LoginBonusRules, CheckTextIsFixed) {
    EXPECT_EQ(util_loginBonus::checkOf(1767225600, 3, "bR4stelBonus1", 1767000000),
              brastel::md5Hex("1767225603bR4stelBonus11767000000"));
    // What the sum cannot tell apart (and the docs say): one more grant
    // with a second less on the clock has the same check.
    EXPECT_EQ(util_loginBonus::checkOf(1767225600, 3, "bR4stelBonus1", 1),
              util_loginBonus::checkOf(1767225599, 4, "bR4stelBonus1", 1));
    EXPECT_NE(util_loginBonus::checkOf(1767225600, 3, "bR4stelBonus1", 1),
              util_loginBonus::checkOf(1767225600, 3, "bR4stelBonus1", 2));
}

TEST(LoginBonusRules, CountdownText) {
    struct {
        int64_t elapsed;
        const char* rest;
    } cases[] = {
        {86397, "0:00:03"},
        {86400 - (5 * 3600 + 3 * 60 + 9), "5:03:09"},
        {0, "24:00:00"},
        {-3600, "25:00:00"}, // the clock set back an hour before the grant
        {1, "23:59:59"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(obj_loginBonusPanel::waitText(c.elapsed),
                  std::string("Please wait\nuntil the next login bonus\n") + c.rest)
            << c.elapsed;
}

} // namespace
