// The sharing panels of the main scene with a fake HTTP client: each answer
// given by hand, so the order of events is the test's. Covers the paging
// rules, and the faults mended here: a second upload press, a failed listing
// that skipped a page, an older listing answering last, a like the server
// did not count.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/busy_indicator.h"
#include "editor/scene_fixture.h"
#include "net/net_panels.h"
#include "net/network_panel.h"
#include "net/share_panel.h"
#include "net_test_support.h"
#include "platform/ui/text_view.h"
#include "wire/form.h"

namespace brastel::testing {
namespace {

constexpr const char* kUuid = "device-7";

// Opens the main scene with the sharing panels added and the device registered. Tests press
// buttons by path, let time run, then answer the waiting requests one at a time.
class NetPanels : public MainSceneTest {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        // Has to precede openMain, because the panels are looked up by name in the scene that it
        // opens.
        m_mainPanels.push_back(net::addNetworkPanels);
        util_Net::g_uuid = kUuid;
        util_Net::g_registrationAnswered = true;
        openMain();
    }
    // Dereferences without a check, so the panel must be in the scene; text() below accepts a
    // missing view and returns "(none)".
    obj_networkPanel& browser() const { return *scene().root().findAs<obj_networkPanel>("obj_networkPanel"); }
    obj_sharePanel& sharer() const { return *scene().root().findAs<obj_sharePanel>("obj_sharePanel"); }
    std::string text(const std::string& path) const {
        auto* t = scene().root().findAs<ui::TextView>(path);
        return t ? t->text() : "(none)";
    }
    // The value of a form field of the request at `index`.
    std::string field(size_t index, const std::string& name) const {
        // An index past the recorded requests throws and fails the test. "(absent)" keeps a field
        // that was not sent apart from one sent empty.
        for (const FormField& f : m_fakes.http.requests().at(index).form)
            if (f.name == name) return f.value;
        return "(absent)";
    }
    // Answers the request that has waited longest, with designs numbered from 1 whose jewel counts
    // start at 0. The short run afterwards lets the panel take the answer in.
    void answerPage(int designs, int ttl) {
        std::vector<saveItemInfo> page;
        for (int i = 0; i < designs; ++i) page.push_back(sampleDesign(i + 1, i));
        ASSERT_TRUE(m_fakes.http.answer(200, listingAnswer(kUuid, page, ttl).dump()));
        runFor(0.05);
    }
    // The 0.4 s lets the panel open and send its listing request; before that there would be
    // nothing to answer.
    void openBrowser(int designs, int ttl) {
        main().onNetwork();
        runFor(0.4);
        answerPage(designs, ttl);
    }
};

// Nine designs at four a page make three pages, 4 + 4 + 1. Requests are numbered in the order
// sent: 0 opens the browser, 1 asks for page 2, 2 for page 3, 3 for the new mode and 4 for the
// reopening.
TEST_F(NetPanels, PagesOfNineDesigns) {
    openBrowser(4, 9);
    EXPECT_EQ(browser().m_ttlPageCnt, 3);
    EXPECT_EQ(text("obj_networkPanel/m_pageText"), "1 / 3");
    EXPECT_FALSE(shown("obj_networkPanel/m_leftBtn"));
    EXPECT_TRUE(shown("obj_networkPanel/m_rightBtn"));
    EXPECT_EQ(field(0, "pageCnt"), "1");
    EXPECT_EQ(field(0, "selectMode"), "1");
    EXPECT_EQ(field(0, "PAGEITEMCNT"), "4");

    tap("obj_networkPanel/m_rightBtn");
    runFor(0.5);
    tap("obj_networkPanel/m_rightBtn"); // before the answer: page 3 is asked for next
    runFor(0.5);
    answerPage(4, 9); // page 2's answer: dropped, page 3 was asked for since
    // Page 3 holds the one design left over, 9 - 8, so cell_0 is filled and cell_1 must be hidden
    // again after the fuller page before it.
    answerPage(1, 9);
    EXPECT_EQ(field(2, "pageCnt"), "3");
    EXPECT_EQ(text("obj_networkPanel/m_pageText"), "3 / 3");
    EXPECT_TRUE(shown("obj_networkPanel/cell_0"));
    EXPECT_FALSE(shown("obj_networkPanel/cell_1"));
    EXPECT_TRUE(shown("obj_networkPanel/m_leftBtn"));
    EXPECT_FALSE(shown("obj_networkPanel/m_rightBtn"));

    // A mode from page 3 starts on page 1; closing and opening keeps both.
    tap("obj_networkPanel/onMode3");
    runFor(0.3);
    EXPECT_EQ(field(3, "pageCnt"), "1");
    EXPECT_EQ(field(3, "selectMode"), "3");
    // With a total of 0 there is no page to name: the text is empty instead of "1 / 0", and the
    // arrows and cells are hidden.
    answerPage(0, 0);
    EXPECT_EQ(text("obj_networkPanel/m_pageText"), "");
    EXPECT_FALSE(shown("obj_networkPanel/m_leftBtn"));
    EXPECT_FALSE(shown("obj_networkPanel/cell_0"));
    tap("obj_networkPanel/hidePanl");
    main().onNetwork();
    runFor(0.4);
    // Reopening asks the server again instead of showing the old page, and the chosen mode is sent
    // with the request.
    EXPECT_EQ(field(4, "selectMode"), "3");
}

// Leaves two listings waiting together, page 2 of the first mode and page 1 of mode 2, and answers
// the older one first. That one must change nothing on screen.
TEST_F(NetPanels, OnlyTheLatestListingIsApplied) {
    openBrowser(4, 9);
    tap("obj_networkPanel/m_rightBtn");
    runFor(0.5);
    tap("obj_networkPanel/onMode2");
    runFor(0.3);
    // Both must be waiting, or the first answer below would go to the wrong request.
    ASSERT_EQ(m_fakes.http.pendingCount(), 2u);
    // Regression: an older listing's answer replaced the page asked for since.
    const int64_t firstPage = browser().m_saveItemInfoArr.at(0).infoNo;
    // The numbers 20, 21 and 40 differ from those of the first page, so infoNo alone tells which
    // listing was applied.
    const std::vector<saveItemInfo> page2 = {sampleDesign(20, 0), sampleDesign(21, 0)};
    const std::vector<saveItemInfo> mode2 = {sampleDesign(40, 0)};
    ASSERT_TRUE(m_fakes.http.answer(200, listingAnswer(kUuid, page2, 9).dump()));
    runFor(0.05);
    EXPECT_EQ(browser().m_saveItemInfoArr.at(0).infoNo, firstPage) << "the older answer is not applied";
    EXPECT_TRUE(scene().busyIndicator()->isVisible()) << "the newer request still waits";
    // Now the newer request is answered. Its total of 1 gives "1 / 1", and with nothing left to
    // wait for the busy indicator goes away.
    ASSERT_TRUE(m_fakes.http.answer(200, listingAnswer(kUuid, mode2, 1).dump()));
    runFor(0.05);
    EXPECT_EQ(browser().m_saveItemInfoArr.size(), 1u);
    EXPECT_EQ(browser().m_saveItemInfoArr.at(0).infoNo, mode2[0].infoNo);
    EXPECT_EQ(text("obj_networkPanel/m_pageText"), "1 / 1");
    EXPECT_FALSE(scene().busyIndicator()->isVisible());
}

// Twelve designs fill three pages exactly, so page 3 exists and its failure comes from the answer
// alone.
TEST_F(NetPanels, AFailedListingKeepsThePage) {
    openBrowser(4, 12);
    tap("obj_networkPanel/m_rightBtn");
    runFor(0.5);
    answerPage(4, 12);
    tap("obj_networkPanel/m_rightBtn");
    runFor(0.5);
    // An empty body has no frame to verify, so the listing counts as failed although the HTTP
    // status is 200.
    ASSERT_TRUE(m_fakes.http.answer(200, "")); // page 3 fails
    runFor(0.05);
    EXPECT_EQ(message(), "Failure to\nconnect to servers");
    // Going back to 2 is what makes the next press ask for page 3 again. That retry is request 3,
    // after the opening, page 2 and the failed page 3.
    EXPECT_EQ(browser().m_pageCnt, 2) << "regression: the failed page was kept and the next press skipped one";
    EXPECT_EQ(text("obj_networkPanel/m_pageText"), "2 / 3");
    scene().msgPanel()->hidePanl();
    tap("obj_networkPanel/m_rightBtn");
    runFor(0.5);
    EXPECT_EQ(field(3, "pageCnt"), "3");
}

// The place of a view in the drawing order: its top-level branch's index
// among the root's children (later draws on top).
size_t drawIndex(const ui::View& root, const ui::View& v) {
    const ui::View* top = &v;
    while (top->parent() && top->parent() != &root) top = top->parent();
    for (size_t i = 0; i < root.children().size(); ++i)
        if (root.children()[i].get() == top) return i;
    return size_t(-1);
}

// Regression: the browser and the upload panel came to the front when they
// opened and covered the busy indicator, so a slow server looked broken.
TEST_F(NetPanels, AServerThatAnswersLateShowsTheBusyIndicatorAboveEveryPanel) {
    main().onNetwork();
    runFor(3.0); // the listing is asked for and not answered
    ASSERT_EQ(m_fakes.http.requests().size(), 1u);
    ui::View& root = scene().root();
    EXPECT_TRUE(scene().busyIndicator()->shownInHierarchy());
    EXPECT_GT(drawIndex(root, *scene().busyIndicator()), drawIndex(root, browser()));
    answerPage(2, 2);
    EXPECT_FALSE(scene().busyIndicator()->isVisible());

    // A report waits under the indicator too, over its confirmation.
    tap("obj_networkPanel/cell_0/onTuuhou");
    tap("m_tuuhouKakuninnPanel/onTuuhou");
    runFor(3.0);
    EXPECT_TRUE(scene().busyIndicator()->shownInHierarchy());
    EXPECT_GT(drawIndex(root, *scene().busyIndicator()), drawIndex(root, browser()));
    ASSERT_TRUE(m_fakes.http.answer(200, signedAnswer(kUuid).dump()));
    runFor(0.05);
    browser().hidePanl();
    scene().msgPanel()->hidePanl();

    util_ItemInfo::armor(3).ID = 30000;
    main().onNetworkUpload();
    tap("obj_sharePanel/onShare");
    runFor(3.0);
    EXPECT_TRUE(scene().busyIndicator()->shownInHierarchy());
    EXPECT_GT(drawIndex(root, *scene().busyIndicator()), drawIndex(root, sharer()));
}

// Regression: two likes within the delay both sent the second design's
// number, and the first like was lost.
TEST_F(NetPanels, TwoQuickLikesSendEachItsOwnDesign) {
    openBrowser(2, 2);
    const saveItemInfo first = browser().m_saveItemInfoArr.at(0), second = browser().m_saveItemInfoArr.at(1);
    ASSERT_NE(first.infoNo, second.infoNo);
    tap("obj_networkPanel/cell_0/m_goodBtn");
    runFor(0.2);
    tap("obj_networkPanel/cell_1/m_goodBtn");
    runFor(0.6);
    ASSERT_EQ(m_fakes.http.requests().size(), 3u);
    EXPECT_EQ(field(1, "infoNo"), std::to_string(first.infoNo));
    EXPECT_EQ(field(2, "infoNo"), std::to_string(second.infoNo));
}

// Regression: a report closed the card and said nothing, and the design
// could be reported again at once.
TEST_F(NetPanels, AReportSaysSoAndCannotBeSentTwice) {
    struct Case {
        bool counted;
        const char* says;
        bool controlAfter;
    } cases[] = {
        // A failed report can be sent again; a counted one cannot (the
        // browser remembers it, so this order matters).
        {false, "Failure to\nconnect to servers", true},
        {true, "Reported. Thank you.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        openBrowser(2, 2);
        tap("obj_networkPanel/cell_1/onTuuhou");
        tap("m_tuuhouKakuninnPanel/onTuuhou");
        runFor(0.6);
        nlohmann::json answer = signedAnswer(kUuid);
        if (!c.counted) answer["errorstatus"] = 1;
        ASSERT_TRUE(m_fakes.http.answer(200, answer.dump()));
        runFor(0.05);
        EXPECT_EQ(message(), c.says);
        EXPECT_FALSE(shown("m_tuuhouKakuninnPanel"));
        EXPECT_EQ(shown("obj_networkPanel/cell_1/onTuuhou"), c.controlAfter);
        EXPECT_TRUE(shown("obj_networkPanel/cell_0/onTuuhou")) << "only the reported design";
        scene().msgPanel()->hidePanl();
        // The page fetched again keeps a counted report's control off.
        tap("obj_networkPanel/onMode2");
        runFor(0.3);
        answerPage(2, 2);
        EXPECT_EQ(shown("obj_networkPanel/cell_1/onTuuhou"), c.controlAfter);
        browser().hidePanl();
    }
}

// Regression: after a failed listing the sheet was blank.
TEST_F(NetPanels, AFailedListingKeepsTheDesignsThatWereShown) {
    openBrowser(4, 9);
    tap("obj_networkPanel/m_rightBtn");
    runFor(0.6);
    EXPECT_FALSE(shown("obj_networkPanel/cell_0")) << "hidden while the next page is asked for";
    ASSERT_TRUE(m_fakes.http.answer(500, "down"));
    runFor(0.05);
    EXPECT_EQ(message(), "Failure to\nconnect to servers");
    for (const char* cell : {"obj_networkPanel/cell_0", "obj_networkPanel/cell_3"}) EXPECT_TRUE(shown(cell)) << cell;
    EXPECT_EQ(text("obj_networkPanel/m_pageText"), "1 / 3");
}

TEST_F(NetPanels, ALikeShowsAtOnceAndAFailedOneIsTakenBack) {
    openBrowser(2, 2);
    // A copy, not a reference: the panel's own entry may change when the like is shown, and the
    // checks need the count from before.
    const saveItemInfo liked = browser().m_saveItemInfoArr.at(1);
    tap("obj_networkPanel/cell_1/m_goodBtn");
    // Checked before any time runs, so the new count cannot come from the server. The button is
    // hidden along with it, which stops a second like of the same design.
    EXPECT_EQ(text("obj_networkPanel/cell_1/m_goodCnt"), std::to_string(liked.goodCnt + 1));
    EXPECT_FALSE(shown("obj_networkPanel/cell_1/m_goodBtn"));
    runFor(0.5);
    ASSERT_EQ(m_fakes.http.requests().size(), 2u);
    EXPECT_EQ(field(1, "infoNo"), std::to_string(liked.infoNo));
    EXPECT_NE(m_fakes.http.requests().at(1).url.find("app_updataGoodItemBrastel.php?t="), std::string::npos);
    // Regression: a like the server refused stayed shown as counted.
    nlohmann::json refused = signedAnswer(kUuid);
    // Changed after signing; the like still ends as the reported failure {-1, 20000}, so the panel
    // has to undo what it showed.
    refused["errorstatus"] = 1;
    ASSERT_TRUE(m_fakes.http.answer(200, refused.dump()));
    runFor(0.05);
    EXPECT_EQ(text("obj_networkPanel/cell_1/m_goodCnt"), std::to_string(liked.goodCnt));
    EXPECT_TRUE(shown("obj_networkPanel/cell_1/m_goodBtn"));
    EXPECT_FALSE(scene().busyIndicator()->isVisible());
    EXPECT_EQ(message(), "") << "a like's outcome is never a message";

    // The like that was taken back can be given again, and this time the server's answer lets the
    // raised count stay.
    tap("obj_networkPanel/cell_1/m_goodBtn");
    runFor(0.5);
    ASSERT_TRUE(m_fakes.http.answer(200, signedAnswer(kUuid).dump()));
    runFor(0.05);
    EXPECT_EQ(text("obj_networkPanel/cell_1/m_goodCnt"), std::to_string(liked.goodCnt + 1));
    EXPECT_FALSE(shown("obj_networkPanel/cell_1/m_goodBtn"));
}

// Covers one upload from the press to its failure. While it is under way, neither another press
// nor closing the panel has an effect, and the time of the upload is stored even though it timed
// out.
TEST_F(NetPanels, OneUploadPerPressAndTheIntervalRestartsWhateverTheOutcome) {
    util_ItemInfo::armor(3).ID = 30000;
    // A known time, so that the stored upload time can be compared exactly.
    m_services->clock().set(1767225600);
    main().onNetworkUpload();
    ASSERT_TRUE(sharer().isVisible());
    tap("obj_sharePanel/onShare");
    // Regression: a second press during the wait uploaded the design twice.
    sharer().onShare();
    // Closing is refused while the upload is under way, so the panel is still there to show how it
    // ended.
    sharer().hidePanl();
    EXPECT_TRUE(sharer().isVisible());
    EXPECT_TRUE(scene().busyIndicator()->isVisible());
    // Long enough for the request to have gone out, and for a second one to show in the count if
    // the extra press had started it.
    runFor(2.1);
    ASSERT_EQ(m_fakes.http.requests().size(), 1u);
    EXPECT_EQ(field(0, "uuid"), kUuid);
    EXPECT_EQ(field(0, "jitemCnt"), "0");
    ASSERT_TRUE(m_fakes.http.fail(HttpResponse::Outcome::TimedOut, "late"));
    runFor(0.05);
    EXPECT_EQ(message(), "Connection Failed");
    EXPECT_FALSE(sharer().isVisible());
    EXPECT_FALSE(scene().busyIndicator()->isVisible());
    // Read through a new store, so the time is known to be on disk and the interval holds after a
    // restart too.
    EXPECT_EQ(brastel::PrefStore(m_services->dataDir()).getInt("var_01_UploadTime"), 1767225600);
    EXPECT_EQ(m_fakes.http.requests().size(), 1u);

    // Right after it, the entry asks to wait.
    scene().msgPanel()->hidePanl();
    // The time just stored is what stops this second entry: the panel that asks to wait opens
    // instead of another upload.
    main().onNetworkUpload();
    EXPECT_TRUE(main().m_uploadTimeKakuninPanel->isVisible());
}

TEST_F(NetPanels, ADownloadedDesignIsCheckedBeforeItIsDrawnOrLoaded) {
    main().onNetwork();
    runFor(0.4);
    saveItemInfo hostile = sampleDesign(1, 3);
    hostile.body2ID = 999999;           // no such chest plate
    hostile.body2colorType = 9;         // the empty part has one colour layer
    hostile.body2Scale = 2000000000;    // far past any size the editor makes
    hostile.body2X = -2000000000;
    ASSERT_TRUE(m_fakes.http.answer(200, listingAnswer(kUuid, {hostile}, 1).dump()));
    runFor(0.05);
    ASSERT_TRUE(shown("obj_networkPanel/cell_0")) << "a page with such values is still shown";
    const saveItemInfo& listed = browser().m_saveItemInfoArr.at(0);
    EXPECT_EQ(listed.body2ID, 0);
    EXPECT_EQ(listed.body2colorType, 1);
    EXPECT_LT(listed.body2Scale, 2000000000);
    EXPECT_GT(listed.body2X, -2000000000);
    EXPECT_EQ(listed.infoNo, hostile.infoNo);

    tap("obj_networkPanel/cell_0/onSelectSW");
    tap("m_dlDataKakuninnPanel/selectItem2");
    EXPECT_EQ(util_ItemInfo::armor(2).ID, 0);
    EXPECT_TRUE(shown("m_swBackWord2"));
    runFor(0.05);
    ASSERT_EQ(m_fakes.http.requests().size(), 2u) << "one download count";
    EXPECT_EQ(field(1, "infoNo"), std::to_string(hostile.infoNo));
    EXPECT_NE(m_fakes.http.requests().at(1).url.find("app_updataDLItemBrastel.php"), std::string::npos);
    EXPECT_FALSE(shown("obj_networkPanel"));
}

// The server's version tag stops both entries before they do anything else: the prompt opens
// instead of the panel and no request is sent, not even a listing.
TEST_F(NetPanels, EntriesOpenTheVersionPromptForAnotherVersion) {
    util_Net::DATA_versionChk_server = "var.2";
    main().onNetwork();
    EXPECT_TRUE(shown("newVarAppPael"));
    EXPECT_FALSE(shown("obj_networkPanel"));
    tap("newVarAppPael/hidePanl");
    EXPECT_FALSE(shown("newVarAppPael"));
    // Sets a part first, as the upload test does, so that the version is what decides this entry.
    util_ItemInfo::armor(3).ID = 30000;
    main().onNetworkUpload();
    EXPECT_TRUE(shown("newVarAppPael"));
    EXPECT_TRUE(m_fakes.http.requests().empty());
}

} // namespace
} // namespace brastel::testing
