// The login bonus through the headless app: the main scene's daily check at
// start, the panel opened as a locked part's tap opens it, the state across
// restarts, and what a stored state that does not check out does.
#include "engage_fixture.h"

#include "platform/ui/image_view.h"

using namespace brastel;
using brastel::testing::EngageApp;

namespace {

constexpr int64_t kDay = 86400;

enum class How { Start, Restart, Tap };

TEST_F(EngageApp, LoginBonusTiming) {
    // Each row: how the check is made, at how many seconds after the last
    // grant (the first row: at kStart), and what follows.
    struct Row {
        const char* what;
        How how;
        int64_t sinceGrant;
        int32_t count;
        bool shown;
        const char* text; // when shown
    } rows[] = {
        {"first check grants step 1", How::Start, 0, 1, true, "You can now use new parts"},
        {"86399 s later nothing", How::Start, kDay - 1, 1, false, ""},
        {"86400 s later step 2", How::Start, kDay, 2, true, "You can now use new parts"},
        {"clock set back an hour: no grant", How::Start, -3600, 2, false, ""},
        {"a locked part's tap then counts down from 25 h", How::Tap, -3600, 2, true,
         "Please wait\nuntil the next login bonus\n25:00:00"},
        {"a tap 86397 s after the grant counts down", How::Tap, kDay - 3, 2, true,
         "Please wait\nuntil the next login bonus\n0:00:03"},
        {"a tap 86398 s after the grant grants step 3", How::Tap, kDay - 2, 3, true, "You can now use new parts"},
        {"the count survives a restart: step 4", How::Restart, kDay, 4, true, "You can now use new parts"},
        {"step 5", How::Start, kDay, 5, true, "You can now use new parts"},
        {"step 6", How::Restart, kDay, 6, true, "You can now use new parts"},
        {"step 7", How::Start, kDay, 7, true, "You can now use new parts"},
        {"step 8", How::Start, kDay + 5000, 8, true, "You can now use new parts"},
        {"no ninth", How::Start, kDay, 8, false, ""},
        {"no ninth after a restart either", How::Restart, 30 * kDay, 8, false, ""},
    };
    launch();
    int64_t lastGrant = kStart;
    bool first = true;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int64_t at = first ? kStart : lastGrant + r.sinceGrant;
        first = false;
        const int32_t before = util_loginBonus::g_loginBonus_cnt;
        if (r.how == How::Restart) {
            restartProcess();
            enterMainAt(at);
        } else if (r.how == How::Start) {
            enterMainAt(at);
        } else {
            if (bonusShown()) run({"tap obj_loginBonusPanel/hidePanl"});
            setClock(at);
            ASSERT_TRUE(main().m_openLoginBonusPanel);
            main().m_openLoginBonusPanel(); // what a locked cell's tap calls
        }
        EXPECT_EQ(util_loginBonus::g_loginBonus_cnt, r.count);
        ASSERT_EQ(bonusShown(), r.shown);
        if (r.shown) {
            EXPECT_EQ(bonusText(), r.text);
            EXPECT_EQ(checksShown(), r.count);
        }
        const PrefStore disk = prefsOnDisk();
        EXPECT_EQ(disk.getInt("strKeyloginBonus_cnt", 0), r.count);
        if (r.count > before) {
            lastGrant = at;
            EXPECT_EQ(util_loginBonus::g_loginBonus_time, at);
            EXPECT_EQ(disk.getInt("strKeyloginBonus_time", 0), at);
            EXPECT_EQ(disk.getString("strKeyloginBonus_chk"),
                      util_loginBonus::checkOf(int32_t(at), r.count, appSettings().LOGINBONUS_HASH,
                                               util_SaveData::g_InitDataTime));
            EXPECT_EQ(dynamic_cast<ui::ImageView*>(view("obj_loginBonusPanel/m_itemImg"))->spritePath(),
                      util_loginBonus::picturePath(util_loginBonus::getBitemType(r.count),
                                                   util_loginBonus::getBitemID(r.count)));
        }
    }
}

TEST_F(EngageApp, AStoredStateThatDoesNotCheckOutStartsAgainFromStepOne) {
    launch();
    enterMainAt(kStart);
    ASSERT_EQ(util_loginBonus::g_loginBonus_cnt, 1);
    const int32_t init = util_SaveData::g_InitDataTime;
    const std::string salt = appSettings().LOGINBONUS_HASH;
    const int32_t t = int32_t(kStart + kDay);
    auto chk = [&](int32_t time, int32_t count) { return util_loginBonus::checkOf(time, count, salt, init); };

    struct Row {
        const char* what;
        int32_t time, count;
        std::string check;
        const char* otherSalt; // a different salt setting, or nullptr
        bool kept;
    } rows[] = {
        {"untouched", t, 2, chk(t, 2), nullptr, true},
        {"count raised", t, 3, chk(t, 2), nullptr, false},
        {"time moved back", t - 3600, 2, chk(t, 2), nullptr, false},
        {"check edited", t, 2, "0123456789abcdef0123456789abcdef", nullptr, false},
        {"check missing", t, 2, "", nullptr, false},
        {"another salt", t, 2, chk(t, 2), "zzzzzzzzzzzzz", false},
        {"state of another installation", t, 2, util_loginBonus::checkOf(t, 2, salt, init + 1), nullptr, false},
        // A count the app never writes, with its check made to match.
        {"count of 9", t, 9, chk(t, 9), nullptr, false},
        {"negative count", t, -4, chk(t, -4), nullptr, false},
        // The check covers only the sum: this one passes (see docs/engage.md).
        {"count up one, time down one", t - 1, 3, chk(t, 2), nullptr, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        prefs().setInt("strKeyloginBonus_time", r.time);
        prefs().setInt("strKeyloginBonus_cnt", r.count);
        prefs().setString("strKeyloginBonus_chk", r.check);
        if (r.otherSalt) appSettings().LOGINBONUS_HASH = r.otherSalt;
        restartProcess();
        appSettings().LOGINBONUS_HASH = salt;
        EXPECT_EQ(util_loginBonus::g_loginBonus_cnt, r.kept ? r.count : 0);
        EXPECT_EQ(util_loginBonus::g_loginBonus_time, r.kept ? r.time : 0);
        // The preferences stay as they were until the next grant.
        EXPECT_EQ(prefsOnDisk().getInt("strKeyloginBonus_cnt", 0), r.count);
        if (r.kept) continue;
        // The next check starts the sequence again.
        enterMainAt(t + 60);
        EXPECT_EQ(util_loginBonus::g_loginBonus_cnt, 1);
        EXPECT_TRUE(bonusShown());
        EXPECT_EQ(prefsOnDisk().getString("strKeyloginBonus_chk"), chk(int32_t(t + 60), 1));
        backToTitle();
    }
}

} // namespace
