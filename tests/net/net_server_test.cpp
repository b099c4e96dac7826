// The app against the real brastel-server on 127.0.0.1 with its own
// database: registration, upload, browsing in every mode and loading, likes,
// download counts and reports, as users of several devices would do them
// through the headless app; and the registration with the server stopped and
// started again.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "core/settings.h"
#include "editor/go_main.h"
#include "net/network_panel.h"
#include "platform/ui/text_view.h"
#include "server_process.h"

namespace brastel::testing {
namespace {

class RealServer : public HeadlessApp {
protected:
    void SetUp() override {
        HeadlessApp::SetUp();
        ASSERT_TRUE(server.start(root / "server")) << server.log();
        appSettings().DATA_HOSTURL = server.url();
    }
    void TearDown() override {
        HeadlessApp::TearDown();
        server.stop();
        appSettings() = AppSettings::defaults();
    }

    // A device of its own: a fresh process on its own data folder, started
    // on the title and registered.
    void newDevice(const std::string& name) {
        closeApp();
        services.reset();
        resetProcessState();
        services = std::make_unique<ScopedServices>(root / name);
        prefs().setInt(pref_keys::kTtrEnd, 2); // a user past the tutorial
        launch();
        run({"wait 0.1", "wait-requests"});
    }
    // From the title into the editor, past the day's login bonus.
    void enterMain() {
        run({"tap onStart", "wait 0.5"});
        dismissLoginBonus();
    }
    // Puts a few parts on, the chest plate among them.
    void dressUp() {
        run({"tap item_200001", "tap m_nextBtn", "tap item_210002", "tap m_nextBtn", "tap item_300003",
             "tap m_nextBtn", "tap item_310004", "tap m_nextBtn", "tap item_10004", "tap m_nextBtn", "tap item_20000"});
    }
    void upload() {
        run({"tap m_uploadBtn", "expect-shown obj_sharePanel", "tap onShare", "wait 2.1", "wait-requests",
             "expect-text obj_msgPanel/m_msgText \"share success\"", "tap obj_msgPanel/hidePanl"});
    }
    void openBrowser() { run({"tap m_networkBtn", "wait 0.4", "wait-requests", "expect-shown obj_networkPanel"}); }
    void reopenBrowser() {
        run({"tap obj_networkPanel/hidePanl"});
        openBrowser();
    }
    std::string text(const char* path) const {
        auto* t = dynamic_cast<ui::TextView*>(view(path));
        return t ? t->text() : "(no text at " + std::string(path) + ")";
    }
    obj_networkPanel* browser() const { return dynamic_cast<obj_networkPanel*>(view("obj_networkPanel")); }
    go_Main* mainScene() const { return dynamic_cast<go_Main*>(shell->scene()->controller()); }
    int shownCells() const {
        int n = 0;
        for (int i = 0; i < 4; ++i)
            if (view(("obj_networkPanel/cell_" + std::to_string(i)).c_str())->shownInHierarchy()) ++n;
        return n;
    }

    ServerProcess server;
};

TEST_F(RealServer, RegistersUploadsAndLoadsInEveryMode) {
    launch();
    run({"wait 0.1", "wait-requests", "expect-hidden obj_msgPanel"});
    ASSERT_FALSE(util_Net::g_uuid.empty());
    EXPECT_EQ(util_Net::g_isStart, 1);
    EXPECT_EQ(util_Net::DATA_versionChk_server, "var.1");
    EXPECT_EQ(prefsOnDisk().getString("var_01_UUID"), util_Net::g_uuid);
    EXPECT_EQ(prefsOnDisk().getInt("strInitNet"), 1);

    enterMain();
    dressUp();
    const int32_t chest = util_ItemInfo::armor(2).ID;
    ASSERT_NE(chest, 0);
    upload();
    EXPECT_GT(prefsOnDisk().getInt("var_01_UploadTime"), 0);
    // Something else goes on before the load, so the load visibly replaces it.
    util_ItemInfo::armor(2).ID = 0;

    openBrowser();
    for (int mode = 1; mode <= 4; ++mode) {
        const std::string tab = "tap obj_networkPanel/onMode" + std::to_string(mode);
        run({tab.c_str(), "wait 0.3", "wait-requests"});
        EXPECT_EQ(browser()->m_selectMode, mode);
        EXPECT_EQ(shownCells(), 1) << "mode " << mode;
        EXPECT_EQ(text("obj_networkPanel/m_pageText"), "1 / 1") << "mode " << mode;
        EXPECT_EQ(text("obj_networkPanel/cell_0/m_goodCnt"), "0");
        EXPECT_EQ(text("obj_networkPanel/cell_0/m_dlCnt"), "0");
    }
    const int64_t infoNo = browser()->m_saveItemInfoArr.at(0).infoNo;

    run({"tap obj_networkPanel/cell_0/onSelectSW", "expect-shown m_dlDataKakuninnPanel", "tap selectItem2",
         "wait 0.1", "wait-requests", "expect-hidden obj_networkPanel", "expect-shown m_swBackWord2",
         "expect-hidden m_swBackWord1"});
    EXPECT_EQ(util_ItemInfo::armor(2).ID, chest);

    mainScene()->onswBack();
    mainScene()->onBackPREVIEWBtn();
    openBrowser();
    EXPECT_EQ(browser()->m_saveItemInfoArr.at(0).infoNo, infoNo);
    EXPECT_EQ(text("obj_networkPanel/cell_0/m_dlCnt"), "1") << "one load, one download";
}

TEST_F(RealServer, ALikeShowsAtOnceAndIsCountedOnce) {
    newDevice("maker");
    enterMain();
    dressUp();
    upload();

    newDevice("fan");
    enterMain();
    openBrowser();
    ASSERT_EQ(text("obj_networkPanel/cell_0/m_goodCnt"), "0");
    run({"tap obj_networkPanel/cell_0/m_goodBtn", "expect-hidden obj_networkPanel/cell_0/m_goodBtn"});
    EXPECT_EQ(text("obj_networkPanel/cell_0/m_goodCnt"), "1") << "shown as counted before the answer";
    run({"expect-shown m_indecator", "wait 0.6", "wait-requests", "expect-hidden m_indecator"});
    EXPECT_EQ(text("obj_networkPanel/cell_0/m_goodCnt"), "1");

    // The same device liking again (past the hidden control) changes nothing.
    browser()->onGood(browser()->m_saveItemInfoArr.at(0));
    run({"wait 0.6", "wait-requests"});
    reopenBrowser();
    EXPECT_EQ(text("obj_networkPanel/cell_0/m_goodCnt"), "1");
    run({"expect-hidden obj_networkPanel/cell_0/m_goodBtn"});
    run({"tap obj_networkPanel/onMode2", "wait 0.3", "wait-requests"});
    EXPECT_EQ(text("obj_networkPanel/cell_0/m_goodCnt"), "1");
}

TEST_F(RealServer, ReportsOfThreeDevicesTakeADesignOut) {
    newDevice("maker");
    enterMain();
    dressUp();
    upload();
    for (const char* name : {"first", "second", "third"}) {
        newDevice(name);
        enterMain();
        openBrowser();
        ASSERT_EQ(shownCells(), 1) << name << ": not yet three reports";
        // Cancelling sends nothing; confirming sends one report.
        run({"tap obj_networkPanel/cell_0/onTuuhou", "tap m_tuuhouKakuninnPanel/closeTuuhou",
             "expect-hidden m_tuuhouKakuninnPanel", "tap obj_networkPanel/cell_0/onTuuhou",
             "tap m_tuuhouKakuninnPanel/onTuuhou", "expect-shown m_tuuhouKakuninnPanel", "wait 0.6", "wait-requests",
             "expect-hidden m_tuuhouKakuninnPanel", "expect-hidden m_indecator"});
    }
    newDevice("bystander");
    enterMain();
    openBrowser();
    EXPECT_EQ(shownCells(), 0);
    EXPECT_EQ(text("obj_networkPanel/m_pageText"), "");
}

TEST_F(RealServer, RegistrationWithTheServerStoppedAndStartedAgain) {
    const int port = server.port();
    server.stop();
    // First start, no server: nothing stored, the title says so, and the
    // entries have no identity to go on.
    launch();
    run({"wait 0.1", "wait-requests", "expect-text obj_msgPanel/m_msgText \"Failure to\\nconnect to servers\"",
         "tap obj_msgPanel/hidePanl"});
    EXPECT_EQ(util_Net::g_isStart, 0);
    EXPECT_EQ(prefsOnDisk().getInt("strInitNet"), 0);
    enterMain();
    run({"tap m_networkBtn", "expect-text obj_msgPanel/m_msgText \"Server connection failure\"",
         "tap obj_msgPanel/hidePanl"});

    // The server is back: the next title start registers.
    ASSERT_TRUE(server.start(root / "server", port)) << server.log();
    backToTitle();
    run({"wait 0.1", "wait-requests", "expect-hidden obj_msgPanel"});
    ASSERT_FALSE(util_Net::g_uuid.empty());
    const std::string identity = util_Net::g_uuid;

    // A registered device starting while the server is down: the identity
    // stays, the version is unknown, and an entry registers again instead
    // of asking for an update; still down, it says it cannot connect.
    server.stop();
    resetProcessState();
    relaunch();
    run({"wait 0.1", "wait-requests", "tap obj_msgPanel/hidePanl"});
    EXPECT_EQ(util_Net::g_uuid, identity);
    EXPECT_EQ(util_Net::g_isStart, 1);
    EXPECT_EQ(util_Net::DATA_versionChk_server, "");
    enterMain();
    run({"tap m_networkBtn", "expect-shown m_indecator", "wait 0.1", "wait-requests",
         "expect-hidden newVarAppPael", "expect-hidden obj_networkPanel",
         "expect-text obj_msgPanel/m_msgText \"Failure to\\nconnect to servers\"", "tap obj_msgPanel/hidePanl"});

    // Back up: the same press registers and opens the browser.
    ASSERT_TRUE(server.start(root / "server", port)) << server.log();
    run({"tap m_networkBtn", "wait 0.1", "wait-requests", "wait 0.4", "wait-requests",
         "expect-shown obj_networkPanel", "expect-hidden newVarAppPael"});
    EXPECT_EQ(util_Net::g_uuid, identity);
    EXPECT_EQ(util_Net::DATA_versionChk_server, "var.1");
}

} // namespace
} // namespace brastel::testing
