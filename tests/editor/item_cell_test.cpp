// A catalogue cell hands its pick to whoever built it; a part still locked
// behind the login bonus goes to the lock's handler instead, except in the
// face editor, whose cells always pick.
#include <gtest/gtest.h>

#include "shared/select_item_panel.h"
#include "shared/util_login_bonus.h"

namespace {

struct Tapped {
    int picks = 0;
    int locked = 0;
    ItemPick last;
};

TEST(ItemCell, TapReportsThePickOrTheLock) {
    struct {
        const char* what;
        bool faceCell;
        int32_t bonusFlag, grantStep, loginCount;
        int picks, locked;
    } cases[] = {
        {"plain part", false, 0, 3, 0, 1, 0},
        {"bonus part not yet granted", false, 1, 3, 2, 0, 1},
        {"bonus part granted", false, 1, 3, 3, 1, 0},
        {"bonus part in the face editor", true, 1, 3, 0, 1, 0},
    };
    for (const auto& c : cases) {
        util_loginBonus::g_loginBonus_cnt = c.loginCount;
        Tapped t;
        BonusLock lock{[&](int32_t, int32_t) { return c.grantStep; }, [&] { ++t.locked; }};
        auto onPick = [&](const ItemPick& p) {
            ++t.picks;
            t.last = p;
        };
        pref_selectItemPanel cell;
        const itemSortStr entry{30004, 2, 0.7f, c.bonusFlag};
        if (c.faceCell) cell.setInfo2(entry, 0, 3, onPick, lock);
        else cell.setInfo(entry, 0, 3, onPick, lock);
        cell.onBtnPush();
        EXPECT_EQ(t.picks, c.picks) << c.what;
        EXPECT_EQ(t.locked, c.locked) << c.what;
        if (c.picks) {
            EXPECT_EQ(t.last.itemID, 30004) << c.what;
            EXPECT_EQ(t.last.itemType, 3) << c.what;
            EXPECT_EQ(t.last.colorType, 2) << c.what;
            EXPECT_EQ(t.last.defaultScale, 0.7f) << c.what;
        }
    }
    util_loginBonus::g_loginBonus_cnt = 0;
}

} // namespace
