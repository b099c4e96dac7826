// The title scene through the headless app: sound setting, tutorial advance,
// the store retried after a failed start, the device registration and the
// scene flow.
#include "app_fixture.h"

#include "core/busy_indicator.h"
#include "core/language_setting.h"
#include "platform/i18n.h"

using namespace brastel;
using brastel::testing::HeadlessApp;

TEST_F(HeadlessApp, StoredSoundSettingPicksButtonAndLevel) {
    struct Case {
        std::optional<int> stored; // nullopt: no key at all
        bool on;
    } cases[] = {{std::nullopt, true}, {1, true}, {0, false}, {7, true}, {-1, true}};
    for (const auto& c : cases) {
        prefs().clear();
        if (c.stored) prefs().setInt("strKey_SoundON", *c.stored);
        util_SaveData::g_isStart = 0;
        audio.setMasterVolumeDb(-40); // something neither setting gives
        relaunch();
        const std::string what = c.stored ? std::to_string(*c.stored) : "absent";
        EXPECT_EQ(view("onSoundOff")->shownInHierarchy(), c.on) << what;
        EXPECT_EQ(view("onSoundOn")->shownInHierarchy(), !c.on) << what;
        EXPECT_EQ(audio.masterVolumeDb(), c.on ? 0.0f : -80.0f) << what;
    }
}

TEST_F(HeadlessApp, SoundButtonsWriteTheKeyWithoutSaving) {
    launch();
    run({"tap onSoundOff", "expect-shown onSoundOn", "expect-hidden onSoundOff"});
    EXPECT_EQ(audio.masterVolumeDb(), -80.0f);
    EXPECT_EQ(prefs().getInt("strKey_SoundON", 1), 0);
    EXPECT_FALSE(prefsOnDisk().hasKey("strKey_SoundON")); // durable only with the next save
    run({"tap onSoundOn", "expect-shown onSoundOff"});
    EXPECT_EQ(audio.masterVolumeDb(), 0.0f);
    EXPECT_EQ(prefs().getInt("strKey_SoundON", 0), 1);
    EXPECT_GT(audio.clicks(), 0); // every press clicks
}

TEST_F(HeadlessApp, TutorialFlagOneAdvancesByItselfAfterATenthOfASecond) {
    prefs().setInt("strKeyTtrEnd", 1);
    launch();
    // The flag is 2 on disk before the scene changes.
    EXPECT_EQ(prefsOnDisk().getInt("strKeyTtrEnd", 0), 2);
    EXPECT_EQ(util_SaveData::g_TtrEnd, 2);
    driver->frames(5); // 5/60 s
    EXPECT_EQ(sceneName(), "S_Start");
    driver->frames(1); // 0.1 s
    EXPECT_EQ(sceneName(), "S_Main");
    const int loads = shell->director().loadCount();
    // Back on the title, the flag is 2 now: no second advance.
    backToTitle();
    run({"wait 1", "expect-scene S_Start"});
    EXPECT_EQ(shell->director().loadCount(), loads + 1);
}

TEST_F(HeadlessApp, AFirstStartOpensTheTutorialAndItsEndComesBackByItself) {
    prefs().setInt("strKeyTtrEnd", 0);
    launch();
    run({"tap onStart", "expect-scene S_Main", "expect-shown obj_ttrPanel", "expect-shown m_ttrBtn_INN1Select",
         "tap onTtrSkip", "expect-scene S_Start", "wait 0.2", "expect-scene S_Main", "expect-hidden obj_ttrPanel"});
    EXPECT_EQ(prefsOnDisk().getInt("strKeyTtrEnd", 0), 2);
}

TEST_F(HeadlessApp, TheTitlesTutorialButtonStartsItAgain) {
    launch();
    ASSERT_EQ(util_SaveData::g_TtrEnd, 2);
    run({"tap onTtrRestart", "expect-scene S_Main", "expect-shown m_ttrBtn_INN1Select"});
    EXPECT_EQ(prefsOnDisk().getInt("strKeyTtrEnd", 2), 0) << "stored and saved";
    EXPECT_EQ(util_SaveData::g_TtrEnd, 0);
    // Only the highlight takes taps now.
    EXPECT_EQ(attempt("tap m_nextBtn").status, HeadlessDriver::Status::Failed);
}

TEST_F(HeadlessApp, OtherTutorialFlagsWaitForTheStartButton) {
    for (int flag : {0, 2, 3, -5}) {
        prefs().setInt("strKeyTtrEnd", flag);
        relaunch();
        run({"wait 1", "expect-scene S_Start"});
        EXPECT_EQ(util_SaveData::g_TtrEnd, flag);
        EXPECT_EQ(prefs().getInt("strKeyTtrEnd", 99), flag) << "the flag stays as it was";
    }
}

TEST_F(HeadlessApp, AdvanceTimerGoesWithTheTitleWhenStartIsPressedFirst) {
    // Pressing start before the automatic advance: the title's timer goes
    // with the title scene and never loads the main scene a second time.
    prefs().setInt("strKeyTtrEnd", 1);
    launch();
    run({"tap onStart", "expect-scene S_Main"});
    const int loads = shell->director().loadCount();
    run({"wait 1"});
    EXPECT_EQ(shell->director().loadCount(), loads);
}

TEST_F(HeadlessApp, StoreThatFailedToLoadIsRetriedOnTheNextTitleStart) {
    // The store says its files exist, but they do not: the load fails.
    prefs().setInt("strKeyInitFile", 1);
    prefs().setInt("strKeyInitDataTime", 1700000000);
    launch();
    run({"expect-shown obj_msgPanel", "expect-text m_msgText \"Data load failure\""});
    EXPECT_EQ(util_SaveData::g_isStart, 0);
    // The rest of the start-up ran anyway.
    EXPECT_TRUE(view("onSoundOff")->shownInHierarchy());

    // The user closes the message, goes on, and comes back by the reset path;
    // meanwhile the store can start afresh.
    prefs().setInt("strKeyInitFile", 0);
    run({"tap hidePanl", "expect-hidden obj_msgPanel", "tap onStart"});
    backToTitle();
    EXPECT_EQ(util_SaveData::g_isStart, 1);
    run({"expect-hidden obj_msgPanel"});
    EXPECT_EQ(prefs().getInt("strKeyInitFile", 0), 1);

    // Once initialised, later title starts leave the store alone even if the
    // files go missing.
    prefs().setInt("strKeyInitFile", 1);
    std::filesystem::remove(services->dataDir().pathOf("FILENAME_SAVEDATA"));
    run({"tap onStart"});
    backToTitle();
    run({"expect-hidden obj_msgPanel"});
    EXPECT_EQ(util_SaveData::g_isStart, 1);
}

namespace {

// A registration the test answers by hand.
struct FakeRegistration {
    int calls = 0;
    int identity = 0;
    std::vector<ui::Resolver<int32_t>> pending;

    void install() {
        // A server must be named for the title to register at all.
        appSettings().DATA_HOSTURL = "http://127.0.0.1:9/brastel/";
        DeviceRegistration& r = DeviceRegistration::current();
        r.isInit = [this] { return identity; };
        r.getUUID = [] { return std::string("device-123"); };
        r.PostUUData = [this](std::function<void(int64_t, int32_t)> done) { return post(std::move(done)); };
    }
    ui::Task post(std::function<void(int64_t, int32_t)> done) {
        ++calls;
        ui::Future<int32_t> answer;
        pending.emplace_back(answer);
        const int32_t code = co_await answer;
        if (code == 0) util_Net::g_isStart = 1;
        done(code == 0 ? 1 : -1, code);
    }
};

} // namespace

TEST_F(HeadlessApp, RegistrationShowsBusyAndReportsFailure) {
    struct Case {
        int32_t code;
        bool message;
    } cases[] = {{0, false}, {20000, true}, {10000, true}};
    for (const auto& c : cases) {
        brastel::resetProcessState();
        FakeRegistration reg;
        reg.install();
        relaunch();
        ASSERT_EQ(reg.calls, 0) << "the task runs from the next frame";
        run({"expect-shown m_indecator", "wait 0.5", "expect-shown m_indecator", "expect-scene S_Start"});
        ASSERT_EQ(reg.calls, 1);
        reg.pending.back().resolve(c.code);
        run({"wait 0.1", "expect-hidden m_indecator"});
        EXPECT_EQ(view("obj_msgPanel")->shownInHierarchy(), c.message) << c.code;
        if (c.message) run({"expect-text m_msgText \"Failure to\\nconnect to servers\""});
    }
}

TEST_F(HeadlessApp, RegistrationLeftUnfinishedIsStartedAgainAndNeverCompletesLate) {
    FakeRegistration reg;
    reg.install();
    reg.identity = 1; // the device already holds an identity from an earlier run
    launch();
    run({"wait 0.1"});
    EXPECT_EQ(util_Net::g_uuid, "device-123");
    ASSERT_EQ(reg.calls, 1);
    // Leave the title while the request is in flight, then let it fail: the
    // title's completion went with the title scene.
    run({"tap onStart", "expect-scene S_Main"});
    reg.pending.back().resolve(20000);
    run({"wait 0.1", "expect-hidden obj_msgPanel"});
    // Back on the title the registration starts again; this time it succeeds.
    backToTitle();
    run({"wait 0.1"});
    ASSERT_EQ(reg.calls, 2);
    reg.pending.back().resolve(0);
    run({"wait 0.1", "expect-hidden m_indecator"});
    EXPECT_EQ(util_Net::g_isStart, 1);
    // With an identity in hand, later title starts skip it.
    run({"tap onStart"});
    backToTitle();
    run({"wait 0.2", "expect-hidden m_indecator"});
    EXPECT_EQ(reg.calls, 2);
}

TEST_F(HeadlessApp, StartupCopiesCountersAndReleasesArtwork) {
    prefs().setInt("var_01_CautionShow", 4);
    launch();
    EXPECT_EQ(util_Net::g_netAccCnt, 4);
    // The views of the old scene die with it: their owners expire.
    const ui::Owner startButton = view("onStart")->owner();
    run({"tap onStart"});
    EXPECT_TRUE(startButton.expired());
}

TEST_F(HeadlessApp, WideScreensFitTheHeight) {
    struct Case {
        ui::IntSize size;
        float match;
    } cases[] = {{{540, 960}, 0}, {{768, 1024}, 1}, {{1280, 720}, 1}, {{600, 1300}, 0}};
    for (const auto& c : cases) {
        relaunch(c.size);
        EXPECT_EQ(shell->scene()->scaler().match, c.match) << c.size.w << "x" << c.size.h;
        // The corner button stays on screen at every shape.
        const ui::Vec2 corner = shell->canvasToPixel(view("onSoundOff")->worldPosition());
        EXPECT_TRUE(corner.x > 0 && corner.x < c.size.w && corner.y > 0 && corner.y < c.size.h)
            << c.size.w << "x" << c.size.h << ": " << corner.x << "," << corner.y;
        // The start button is reachable by a tap at its place on screen.
        const ui::Vec2 px = shell->canvasToPixel(view("onStart")->worldPosition());
        const std::string line = "tap-at " + std::to_string(px.x) + " " + std::to_string(px.y);
        run({line.c_str(), "expect-scene S_Main"});
    }
}

TEST_F(HeadlessApp, ResizingTheWindowFitsTheScreenAgain) {
    launch({540, 960});
    EXPECT_EQ(shell->scene()->scaler().match, 0);
    shell->resize({1600, 900});
    EXPECT_EQ(shell->scene()->scaler().match, 1);
    const ui::Vec2 corner = shell->canvasToPixel(view("onSoundOff")->worldPosition());
    EXPECT_LT(corner.y, 150);
    EXPECT_GT(corner.x, 800);
    // Back to a tall window: the scene's own scaling (match the width) again.
    shell->resize({540, 1200});
    EXPECT_EQ(shell->scene()->scaler().match, 0);
    EXPECT_TRUE(shell->needsRedraw());
}

TEST_F(HeadlessApp, SoundSwitchedOffInTheMainSceneLastsOnlyUntilTheTitle) {
    launch();
    run({"tap onStart", "expect-scene S_Main", "tap obj_loginBonusPanel/hidePanl", "tap m_soundOffBtn"});
    EXPECT_EQ(audio.masterVolumeDb(), -80.0f);
    // The level is not tied to a scene: it stays through a scene change...
    shell->context().requestScene("S_Face");
    driver->frames(1);
    ASSERT_EQ(sceneName(), "S_Face");
    EXPECT_EQ(audio.masterVolumeDb(), -80.0f);
    shell->context().requestScene("S_Main");
    driver->frames(1);
    // ...until the title applies the stored setting, which is still on.
    backToTitle();
    EXPECT_EQ(audio.masterVolumeDb(), 0.0f);
    run({"expect-shown onSoundOff"});
    // And after a restart of the app.
    ASSERT_TRUE(prefs().save());
    brastel::resetProcessState();
    services->reloadPrefs();
    relaunch();
    EXPECT_EQ(audio.masterVolumeDb(), 0.0f);
    EXPECT_EQ(prefs().getInt("strKey_SoundON", 1), 1);
}

TEST_F(HeadlessApp, TheLanguageCardStoresTheChoiceAndBuildsTheTitleInIt) {
    // Whatever happens below, the next test starts in English.
    struct English {
        ~English() { i18n::setLanguage("en"); }
    } english;
    launch();
    run({"expect-text onLanguage \"English\"", "expect-text onStart \"START\"", "tap onLanguage",
         "expect-shown obj_languagePanel", "tap onLanguage_de", "wait 0.1", "expect-scene S_Start",
         "expect-hidden obj_languagePanel", "expect-text onLanguage \"Deutsch\"", "expect-text onTtrRestart \"Tutorial\"",
         "expect-text m_titleHint \"Rüste deinen Ritter Stück für Stück aus\""});
    EXPECT_EQ(i18n::language(), "de");
    EXPECT_EQ(prefsOnDisk().getString("language"), "de") << "stored and saved";
    // A tap beside the card closes it and changes nothing.
    run({"tap onLanguage", "tap-at 20 900", "expect-hidden obj_languagePanel"});
    EXPECT_EQ(i18n::language(), "de");
    // The stored choice holds on the next start.
    i18n::setLanguage(LanguageSetting::choose(prefsOnDisk(), std::nullopt, Environment::Ignore));
    relaunch();
    run({"expect-text onLanguage \"Deutsch\"", "tap onLanguage", "tap onLanguage_ja", "wait 0.1",
         "expect-text onStart \"スタート\"", "check-texts"});
}
