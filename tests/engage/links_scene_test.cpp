// The review prompt and the outbound links through the headless app: the
// prompt on the fifth return from preview and never again, every link button
// opening its configured address through the link opener, and a button whose
// address is not a web address hidden.
#include "engage_fixture.h"

#include "engage/outbound_links.h"

using namespace brastel;
using brastel::testing::EngageApp;

namespace {

// Drives the app by scripted taps and compares the list of links the app says it opened with a
// list the test builds. Settings and stored prefs are changed before the scene under test is
// entered, so its buttons are built from the new addresses. The helpers below bring the app to a
// known point: main scene entered with the bonus out of the way, or one round trip through
// preview. Changed settings do not leak into later tests, because the base fixture puts the saved
// copy back in TearDown.
class LinksApp : public EngageApp {
protected:
    // Into the main scene with the day's bonus panel closed.
    void openMain() {
        // Coming from the main scene this goes through the title first, so it serves both for a
        // first entry and for one after a restart.
        enterMainAt(kStart);
        // Asked first because the panel need not be there: every entry uses the same day, and a
        // tap on a hidden panel's button would not work.
        if (bonusShown()) run({"tap obj_loginBonusPanel/hidePanl"});
    }
    // One visit of preview mode, left by its edit button.
    void previewAndBack() {
        main().onPREVIEWBtn(); // the part editor's preview button
        run({"tap m_swBack", "tap m_backPREVIEWBtn"});
    }
    bool reviewShown() { return view("obj_reviewPanel")->shownInHierarchy(); }
};

// The count is followed across two restarts: 3 returns, restart, 2 more to reach the prompt at 5,
// then 4 more, restart, and a last 3. The prompt must show on the fifth return, not on every
// return from the fifth on.
TEST_F(LinksApp, ReviewPromptOnTheFifthReturnFromPreviewOnly) {
    launch();
    openMain();
    // Returns 1 to 3, then a restart: the counter is stored.
    for (int visit = 1; visit <= 3; ++visit) {
        previewAndBack();
        EXPECT_FALSE(reviewShown()) << "return " << visit;
    }
    // Saves the prefs and starts again from them, so the next return counts as the fourth and not
    // as the first.
    restartProcess();
    openMain();
    previewAndBack();
    EXPECT_FALSE(reviewShown()) << "return 4";
    previewAndBack();
    EXPECT_TRUE(reviewShown()) << "return 5";
    // Read from the stored prefs while the prompt is still open: the count is written before the
    // user answers.
    EXPECT_EQ(prefsOnDisk().getInt("strKey_PreViewCnt", 0), 5);
    run({"tap onCancel", "expect-hidden obj_reviewPanel"});
    EXPECT_TRUE(openedLinks().empty()) << "Cancel opens nothing";
    EXPECT_EQ(prefsOnDisk().getInt("strKey_PreViewCnt", 0), 5) << "Cancel leaves the counter";
    // Four returns from a count of 5 would give 9. The 8 expected below shows that returns 6 to 8
    // still count and the ninth does not.
    for (int visit = 6; visit <= 9; ++visit) {
        previewAndBack();
        EXPECT_FALSE(reviewShown()) << "return " << visit;
    }
    EXPECT_EQ(prefsOnDisk().getInt("strKey_PreViewCnt", 0), 8) << "the counter stops at 8";
    restartProcess();
    openMain();
    // A count that began again at 0 would reach only 3 here and show no prompt, so the stored 8 is
    // checked after the loop as well.
    for (int visit = 10; visit <= 12; ++visit) {
        previewAndBack();
        EXPECT_FALSE(reviewShown()) << "return " << visit << " after a restart";
    }
    EXPECT_EQ(prefsOnDisk().getInt("strKey_PreViewCnt", 0), 8);
    EXPECT_TRUE(openedLinks().empty()) << "nothing opens without a tap on a link";
}

TEST_F(LinksApp, ReviewPromptOkOpensTheStorePage) {
    // Starts one short of the prompt, so a single return from preview brings it up.
    prefs().setInt("strKey_PreViewCnt", 4);
    appSettings().appUrl = "https://store.example.test/brastel";
    launch();
    openMain();
    previewAndBack();
    ASSERT_TRUE(reviewShown());
    run({"tap onOK", "expect-hidden obj_reviewPanel"});
    EXPECT_EQ(openedLinks(), std::vector<std::string>{"https://store.example.test/brastel"});
    // OK leaves the counter alone just as Cancel does; it is the count, not the answer, that keeps
    // the prompt from coming back.
    EXPECT_EQ(prefsOnDisk().getInt("strKey_PreViewCnt", 0), 5);
}

// Every setting gets an address of its own, so a button that opened another
// button's address shows.
void distinctAddresses() {
    for (auto link : {engage::Link::AppStore, engage::Link::MenuApp, engage::Link::GameApp1, engage::Link::GameApp2,
                      engage::Link::GameApp3, engage::Link::GameApp4, engage::Link::TitleApp1, engage::Link::TitleApp2,
                      engage::Link::TitleApp3, engage::Link::Help}) {
        std::string error;
        // The setting's name is both the key and the last part of the address, so the tables in
        // the tests can rebuild an expected address from the name alone.
        const std::string name(engage::settingName(link));
        ASSERT_TRUE(appSettings().set(name, "https://links.example.test/" + name, &error)) << error;
    }
}

TEST_F(LinksApp, EachLinkButtonOpensItsConfiguredAddress) {
    distinctAddresses();
    launch();
    struct {
        const char* tap;
        const char* setting;
    } title[] = {
        {"onAppLing", "TITLE_APP1_URL"},
        {"onAppLing2", "TITLE_APP2_URL"},
        {"onAppLing3", "TITLE_APP3_URL"},
        {"onHlp", "HELP_URL"},
    };
    // Grows with the taps and is compared whole, so an extra, missing or misdirected link fails at
    // the tap that caused it.
    std::vector<std::string> want;
    for (const auto& c : title) {
        run({(std::string("tap ") + c.tap).c_str()});
        want.push_back(std::string("https://links.example.test/") + c.setting);
        EXPECT_EQ(openedLinks(), want) << c.tap;
    }
    EXPECT_EQ(sceneName(), "S_Start") << "the title stays";

    // No new launch here: the links opened on the title stay in the app's list, and so in the
    // expected one.
    openMain();
    struct {
        const char* tap;
        const char* setting; // nullptr: opens nothing
    } mainScene[] = {
        {"onAppReview", "appUrl"},
        {"m_menuPanel/m_menuLeft/onAppLing", "MENU_APP_URL"},
        {"onGame", nullptr},
        // The panel stays open for the next.
        {"obj_gamePanel/onAppLing", "GAME_APP1_URL"},
        {"obj_gamePanel/onAppLing2", "GAME_APP2_URL"},
        {"obj_gamePanel/onAppLing3", "GAME_APP3_URL"},
        {"obj_gamePanel/onAppLing4", "GAME_APP4_URL"},
        {"obj_gamePanel/hidePanel", nullptr},
    };
    for (const auto& c : mainScene) {
        run({(std::string("tap ") + c.tap).c_str()});
        // Rows without a setting add nothing, so the comparison below checks that opening and
        // closing the panel opens no link.
        if (c.setting) want.push_back(std::string("https://links.example.test/") + c.setting);
        EXPECT_EQ(openedLinks(), want) << c.tap;
    }
    run({"expect-hidden obj_gamePanel"});
}

TEST_F(LinksApp, AButtonWhoseAddressIsNoWebAddressIsHidden) {
    // Accepted are http and https, in either letter case, with a host after the slashes. Two rows
    // have the scheme but no host; another has a stray character before a good address.
    struct {
        const char* address;
        bool shown;
    } cases[] = {
        {"https://links.example.test/a", true},
        {"http://links.example.test/a", true},
        {"HTTPS://links.example.test/a", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://links.example.test/a", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"links.example.test/a", false},
        {"-https://links.example.test", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        appSettings().HELP_URL = c.address;
        // One bad address is tried in three places: a title button, a main scene button and a
        // button inside a panel.
        appSettings().GAME_APP3_URL = c.address;
        appSettings().appUrl = c.address;
        // Starts the app again for each row, so the title is built with the new address and no
        // link from an earlier row is in the list.
        relaunch();
        EXPECT_EQ(view("onHlp")->shownInHierarchy(), c.shown);
        if (!c.shown) {
            // Even called directly, the handler opens nothing.
            shell->scene()->controllerAs<go_Start>()->onHlp();
            EXPECT_TRUE(openedLinks().empty());
        }
        openMain();
        EXPECT_EQ(view("onAppReview")->shownInHierarchy(), c.shown);
        run({"tap onGame"});
        EXPECT_EQ(view("obj_gamePanel/onAppLing3")->shownInHierarchy(), c.shown);
        // The neighbour keeps its own address and must stay, so hiding one button does not take
        // the panel's others with it.
        run({"expect-shown obj_gamePanel/onAppLing2"});
        backToTitle();
    }
}

} // namespace

namespace {

TEST_F(LinksApp, VersionPromptButtonsCloseItThenOpenTheirPage) {
    appSettings().STORE_URL = "https://links.example.test/update";
    appSettings().NEWS_URL = "https://links.example.test/news";
    launch();
    openMain();
    struct {
        const char* tap;
        // The whole list after the tap, not just the new link: the second row repeats the first
        // row's address.
        std::vector<std::string> opened;
    } cases[] = {
        {"newVarAppPael/m_linkRow/goShop", {"https://links.example.test/update"}},
        {"newVarAppPael/m_linkRow/goNews", {"https://links.example.test/update", "https://links.example.test/news"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(main().m_openVersionPrompt);
        // Opened anew for each row, since the tap on either button closes the prompt.
        main().m_openVersionPrompt(); // what a newer server version opens
        run({"expect-shown newVarAppPael", (std::string("tap ") + c.tap).c_str(), "expect-hidden newVarAppPael"});
        EXPECT_EQ(openedLinks(), c.opened) << c.tap;
    }
    appSettings().NEWS_URL = "";
    // Leaves and enters the main scene again, so the prompt is built with the emptied address. The
    // other button keeps its address and must still show.
    backToTitle();
    run({"tap onStart"});
    main().m_openVersionPrompt();
    run({"expect-shown newVarAppPael/m_linkRow/goShop", "expect-hidden newVarAppPael/m_linkRow/goNews"});
}

} // namespace

namespace {

// With no browser to start (no xdg-open on the PATH) a link button did
// nothing visible: each says so now, and opens nothing.
TEST_F(LinksApp, EveryLinkButtonSaysWhenNoBrowserCouldOpenItsAddress) {
    distinctAddresses();
    appSettings().STORE_URL = "https://links.example.test/STORE_URL";
    appSettings().NEWS_URL = "https://links.example.test/NEWS_URL";
    const char* path = std::getenv("PATH");
    // Copied into a string before PATH is changed, because setenv may invalidate the pointer
    // getenv returned.
    const std::string savedPath = path ? path : "";
    // PATH will name this one empty folder, so a lookup by program name finds nothing, whatever
    // the machine has installed.
    const std::filesystem::path empty = root / "no-programs";
    std::filesystem::create_directories(empty);
    ::setenv("PATH", empty.c_str(), 1);
    launch();
    struct Case {
        const char* tap;
        const char* setting;
        const char* before; // a tap that opens the panel holding the button
    } cases[] = {
        {"onAppLing", "TITLE_APP1_URL", nullptr},
        {"onHlp", "HELP_URL", nullptr},
        {"onAppReview", "appUrl", nullptr},
        {"m_menuPanel/m_menuLeft/onAppLing", "MENU_APP_URL", nullptr},
        {"obj_gamePanel/onAppLing4", "GAME_APP4_URL", "onGame"},
        {"newVarAppPael/m_linkRow/goNews", "NEWS_URL", nullptr},
    };
    // The order of the rows matters: the first two buttons are on the title, the third row moves
    // to the main scene, and the rest rely on being there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tap);
        if (std::string_view(c.tap) == "onAppReview") openMain();
        if (std::string_view(c.tap).starts_with("newVarAppPael")) main().m_openVersionPrompt();
        if (c.before) run({(std::string("tap ") + c.before).c_str()});
        run({(std::string("tap ") + c.tap).c_str()});
        run({"expect-shown obj_msgPanel"});
        // The scene hands out its message panel as a more general type, so the cast is needed to
        // read the text; a panel of another type gives null and fails the check below.
        const auto* panel = dynamic_cast<obj_msgPanel*>(shell->scene()->msgPanel());
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->text(), engage::kNoBrowserMessage) << c.setting;
        // Closed before the next row, so that row's message has to be a new one.
        run({"tap obj_msgPanel/hidePanl"});
    }
    // A link that could not be opened is not listed as opened, even after six taps.
    EXPECT_TRUE(openedLinks().empty());
    ::setenv("PATH", savedPath.c_str(), 1);
}

} // namespace
