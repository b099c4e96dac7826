// A design shared from the app, seen on the server's web gallery: its page
// picture is the app's own transparent share of it laid over the gallery's
// background, and its design file imports as the same design.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <fstream>

#include "browser/design_file_actions.h"
#include "capture/capture_fixture.h"
#include "core/canvas_control.h"
#include "figure/armor_panel.h"
#include "figure/figure_stage.h"
#include "shared/design_links.h"
#include "server_process.h"
#include "storage/design_record.h"

namespace brastel::testing {
namespace {

struct Fetched {
    long status = 0;
    std::string body;
};

// A plain GET, as a browser would send it.
Fetched fetch(const std::string& url) {
    Fetched out;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* to) {
        static_cast<std::string*>(to)->append(data, size * n);
        return size * n;
    });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out.body);
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
    curl_easy_cleanup(curl);
    return out;
}

class GalleryOfTheApp : public CaptureApp {
protected:
    void SetUp() override {
        CaptureApp::SetUp();
        ASSERT_TRUE(server.start(root / "server", 0, {"--assets", BRASTEL_TEST_ASSET_DIR})) << server.log();
        appSettings().DATA_HOSTURL = server.url();
    }
    void TearDown() override {
        CaptureApp::TearDown();
        server.stop();
        appSettings() = AppSettings::defaults();
    }

    // The gallery's background alone at the screen's size, drawn by the
    // app's own renderer.
    CapturedImage background(ui::IntSize screen) {
        ui::View backdrop("m_backdrop");
        figure_stage::addBackdrop(backdrop);
        ui::CanvasScaler scaler;
        CanvasControl::apply(scaler, screen);
        figure_stage::coverVisible(backdrop, scaler.visibleCanvas(screen));
        CapturedImage out{screen.w, screen.h, {}};
        const bool drawn = shell->context().capture->renderPicture(
            {{&backdrop}, scaler.canvasToScreen(screen), screen, {0, 0, 0, 1}}, screen.h,
            [&](const CapturedImage& rows, int) {
                out.rgba.insert(out.rgba.end(), rows.rgba.begin(), rows.rgba.end());
                return true;
            });
        EXPECT_TRUE(drawn);
        return out;
    }

    PngContent decoded(const std::string& bytes, const char* name) {
        const std::filesystem::path file = root / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return readPng(file, PngPixels::Keep);
    }

    ServerProcess server;
};

TEST_F(GalleryOfTheApp, AnUploadedDesignsPageShowsTheAppsOwnPictureAndItsFileTheSameDesign) {
    const ui::IntSize screen{720, 1280};
    launch(screen, BRASTEL_TEST_ASSET_DIR);
    run({"wait 0.1", "wait-requests", "tap onStart", "wait 0.5", "expect-scene S_Main"});
    dismissLoginBonus();
    run({"tap item_200001", "tap m_nextBtn", "tap item_210002", "tap m_nextBtn", "tap item_300003", "tap m_nextBtn",
         "tap item_310004", "tap m_nextBtn", "tap item_10004", "tap m_nextBtn", "tap item_20000"});
    run({"tap m_uploadBtn", "expect-shown obj_sharePanel", "tap onShare", "wait 2.1", "wait-requests",
         "expect-text obj_msgPanel/m_msgText \"share success\"", "tap obj_msgPanel/hidePanl"});
    const int64_t infoNo = lastUploadedNumber();
    ASSERT_GT(infoNo, 0) << "the upload's answer names the design";
    const saveItemInfo uploaded = recordFromLiveDesign();

    // The app's own transparent share, from the preview.
    chooseBackground(obj_backColorPanel::kTransparentID);
    enterPreviewControls();
    run({"tap onShare"});
    ASSERT_TRUE(waitForSheet());
    const PngContent share = readPng(picture(), PngPixels::Keep);
    ASSERT_TRUE(share.ok()) << share.detail;
    ASSERT_EQ(share.width, screen.w);
    ASSERT_EQ(share.height, screen.h);
    const CapturedImage expected =
        figure_stage::layOver(CapturedImage{share.width, share.height, share.rgba}, background(screen));

    const Fetched page = fetch(designPageUrl(server.url(), infoNo) + ".png?size=page");
    ASSERT_EQ(page.status, 200) << server.log();
    const PngContent drawn = decoded(page.body, "page.png");
    ASSERT_TRUE(drawn.ok()) << drawn.detail;
    ASSERT_EQ(drawn.width, screen.w);
    ASSERT_EQ(drawn.height, screen.h);
    int worst = 0;
    size_t figurePixels = 0;
    for (size_t i = 0; i < drawn.rgba.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(drawn.rgba[i + c]) - int(expected.rgba[i + c])));
        if (share.rgba[i + 3] == 255) ++figurePixels;
    }
    EXPECT_LE(worst, 1) << "largest difference in a channel";
    EXPECT_GT(figurePixels, size_t(screen.w) * size_t(screen.h) / 10) << "the figure is in the picture";

    // Its design file brings back the uploaded design, and loaded into the
    // editor it is the design that was shared.
    const Fetched file = fetch(designFileUrl(server.url(), infoNo));
    ASSERT_EQ(file.status, 200);
    const std::filesystem::path path = root / "shared.brastel";
    std::ofstream(path, std::ios::binary) << file.body;
    const DesignFileOutcome imported = runDesignFileAction(DesignFileAction::ImportDesign, path);
    ASSERT_TRUE(imported.ok) << imported.message;
    ASSERT_TRUE(imported.design);
    EXPECT_TRUE(imported.design->sameDesign(uploaded));
    util_ItemInfo::resetData();
    main().m_obj_armorPanel->showPanel2(*imported.design);
    EXPECT_TRUE(recordFromLiveDesign().sameDesign(uploaded));
}

} // namespace
} // namespace brastel::testing

namespace brastel::testing {
namespace {

class LinksOfTheApp : public GalleryOfTheApp {
protected:
    std::string clipboard() const { return shell->context().clipboard->text(); }
    // Shares from the menu (or the preview's controls) and copies the
    // sheet's text and link.
    std::string shareAndCopy(const char* share = "tap onShare2") {
        run({share});
        EXPECT_TRUE(waitForSheet());
        run({"tap m_shareSheet/onCopyText", "tap m_shareSheet/hidePanl"});
        return clipboard();
    }
};

TEST_F(LinksOfTheApp, ASharedDesignsLinkIsItsPageAndAnyOtherTheAppsOwn) {
    launch({540, 960}, BRASTEL_TEST_ASSET_DIR);
    run({"wait 0.1", "wait-requests", "tap onStart", "wait 0.5", "expect-scene S_Main"});
    dismissLoginBonus();
    run({"tap item_200001", "tap m_nextBtn", "tap item_210002", "tap m_nextBtn", "tap item_300003", "tap m_nextBtn",
         "tap item_310004", "tap m_nextBtn", "tap item_10004", "tap m_nextBtn", "tap item_20000"});
    const std::string store = "#Brastel " + appSettings().appUrl;
    EXPECT_EQ(shareAndCopy(), store) << "never uploaded";

    run({"tap m_uploadBtn", "expect-shown obj_sharePanel", "tap onShare", "wait 2.1", "wait-requests",
         "expect-text obj_msgPanel/m_msgText \"share success\"", "tap obj_msgPanel/hidePanl"});
    const int64_t infoNo = lastUploadedNumber();
    ASSERT_GT(infoNo, 0);
    const std::string page = designPageUrl(server.url(), infoNo);
    EXPECT_EQ(shareAndCopy(), "#Brastel " + page);
    const Fetched shown = fetch(page);
    EXPECT_EQ(shown.status, 200) << "the link leads to the design's page";

    // Another part on: a design that was never uploaded again.
    run({"tap m_backBtn", "tap item_10005"});
    EXPECT_EQ(shareAndCopy(), store);

    // Each cell of the shared-design browser copies its design's page.
    run({"tap m_networkBtn", "wait 0.4", "wait-requests", "expect-shown obj_networkPanel",
         "tap obj_networkPanel/cell_0/onCopyLink", "expect-shown obj_msgPanel"});
    EXPECT_EQ(clipboard(), page);
    // Loaded from there, the design shares its page again.
    run({"tap obj_msgPanel/hidePanl", "tap obj_networkPanel/cell_0/onSelectSW", "tap selectItem2", "wait 0.1",
         "wait-requests"});
    main().onswBack();
    EXPECT_EQ(shareAndCopy("tap onShare"), "#Brastel " + page);
}

} // namespace
} // namespace brastel::testing
