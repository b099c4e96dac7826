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
        ASSERT_TRUE(startServer()) << server.log();
        appSettings().DATA_HOSTURL = server.url();
    }
    void TearDown() override {
        CaptureApp::TearDown();
        server.stop();
        appSettings() = AppSettings::defaults();
    }

    // Pictures and the artwork decoded for them are kept in `root/images`.
    bool startServer() {
        return server.start(root / "server", 0,
                            {"--assets", BRASTEL_TEST_ASSET_DIR, "--image-cache", (root / "images").string()});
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
    // The PNG holds the share's colours as they are; laid over, they count
    // times their coverage, as the renderer drew them (rounded to nearest,
    // which gives the drawn values back exactly).
    CapturedImage drawnShare{share.width, share.height, share.rgba};
    for (size_t i = 0; i < drawnShare.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            drawnShare.rgba[i + c] = uint8_t((drawnShare.rgba[i + c] * drawnShare.rgba[i + 3] + 127) / 255);
    const CapturedImage expected = figure_stage::layOver(drawnShare, background(screen));

    // The link preview decodes the design's artwork and keeps it decoded; a
    // server started again draws the page picture from what was kept.
    ASSERT_EQ(fetch(designPageUrl(server.url(), infoNo) + ".png?size=preview").status, 200) << server.log();
    size_t decodedPieces = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "images" / "artwork"))
        decodedPieces += entry.path().extension() == ".px";
    EXPECT_GT(decodedPieces, 10u) << "the artwork is kept decoded";
    ASSERT_TRUE(startServer()) << server.log();
    appSettings().DATA_HOSTURL = server.url();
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

#include "app/app_options.h"
#include "net/net_panels.h"
#include "net/network_panel.h"
#include "platform/instance_channel.h"

namespace brastel::testing {
namespace {

// Design links into the app: `brastel brastel://d/<infoNo>` offers the
// shared design for loading as the browser does, and anything else says
// why and changes nothing.
class LinksIntoTheApp : public GalleryOfTheApp {
protected:
    // From the title into the editor, past the day's login bonus.
    void enterMain() {
        run({"wait 0.1", "wait-requests", "tap onStart", "wait 0.5", "expect-scene S_Main"});
        dismissLoginBonus();
        run({"wait 0.1", "wait-requests"});
    }
    // Dresses the figure from the first slot on, to the waist plate.
    void dressUp() {
        run({"tap item_200001", "tap m_nextBtn", "tap item_210002", "tap m_nextBtn", "tap item_300003", "tap m_nextBtn",
             "tap item_310004", "tap m_nextBtn", "tap item_10004", "tap m_nextBtn", "tap item_20000"});
    }
    // Puts the n-th waist plate on (the editor shows that slot after
    // dressUp) and uploads the design; its number.
    int64_t uploadDesign(int n) {
        const std::string waist = "tap item_2000" + std::to_string(n);
        // Past the app's own wait between two uploads.
        run({waist.c_str(), "advance-clock 3600"});
        run({"tap m_uploadBtn", "expect-shown obj_sharePanel", "tap onShare", "wait 2.1", "wait-requests",
             "expect-text obj_msgPanel/m_msgText \"share success\"", "tap obj_msgPanel/hidePanl"});
        return lastUploadedNumber();
    }
    // A device of its own: a fresh process on its own data folder.
    void newDevice(const std::string& name) {
        closeApp();
        services.reset();
        resetProcessState();
        services = std::make_unique<ScopedServices>(root / name);
        prefs().setInt(pref_keys::kTtrEnd, 2);
    }
    std::string message() const {
        auto* t = dynamic_cast<ui::TextView*>(view("obj_msgPanel/m_msgText"));
        return t && view("obj_msgPanel")->shownInHierarchy() ? t->text() : "(no message)";
    }
    int downloadsShown(int64_t infoNo) {
        const std::string page = fetch(designPageUrl(server.url(), infoNo)).body;
        for (int n = 0; n < 3; ++n)
            if (page.find("↓</span> " + std::to_string(n) + " download") != std::string::npos) return n;
        return -1;
    }
};

TEST_F(LinksIntoTheApp, ALinkGivenAtStartOffersTheDesignAndALoadCountsOneDownload) {
    const auto parsed = parseOptions({"--headless", "--data-dir", "/x", "brastel://d/12"});
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    EXPECT_EQ(parsed.options.openLink, "brastel://d/12");

    launch({540, 960}, BRASTEL_TEST_ASSET_DIR);
    enterMain();
    dressUp();
    const int64_t infoNo = uploadDesign(4);
    ASSERT_GT(infoNo, 0);
    const saveItemInfo uploaded = recordFromLiveDesign();
    // The live design as the uploaded record gives it back (colours and
    // places in the record's fixed point).
    main().m_obj_armorPanel->showPanel2(uploaded);
    const nlohmann::json uploadedState = util_ItemInfo::dumpState();

    // Another device starts with the link: the design waits for the editor.
    newDevice("friend");
    net::openDesignLink(designLink(infoNo));
    launch({540, 960}, BRASTEL_TEST_ASSET_DIR);
    // The design is fetched once the editor shows, and its load question
    // comes above the day's bonus card however soon the answer arrives: the
    // question is answered first, the card dismissed after.
    run({"wait 0.1", "wait-requests", "tap onStart", "wait 0.5", "expect-scene S_Main", "wait 0.1", "wait-requests",
         "expect-shown m_dlDataKakuninnPanel"});
    EXPECT_FALSE(recordFromLiveDesign().sameDesign(uploaded)) << "nothing is loaded before the user says so";
    run({"tap selectItem2", "wait 0.1", "wait-requests", "expect-shown m_swBackWord2", "expect-hidden obj_networkPanel"});
    dismissLoginBonus();
    EXPECT_TRUE(recordFromLiveDesign().sameDesign(uploaded));
    nlohmann::json loadedState = util_ItemInfo::dumpState();
    EXPECT_EQ(loadedState.dump(), uploadedState.dump());
    EXPECT_EQ(downloadsShown(infoNo), 1);

    // Cancelled, a second link leaves the design and the count alone.
    main().onswBack();
    main().onBackPREVIEWBtn();
    util_ItemInfo::resetData();
    net::openDesignLink(designLink(infoNo));
    run({"wait 0.1", "wait-requests", "expect-shown m_dlDataKakuninnPanel", "tap m_dlDataKakuninnPanel/hidedlDataKakuninnPanel",
         "expect-hidden obj_networkPanel"});
    EXPECT_FALSE(recordFromLiveDesign().sameDesign(uploaded));
    EXPECT_EQ(downloadsShown(infoNo), 1);
}

TEST_F(LinksIntoTheApp, HiddenRemovedUnknownAndMalformedLinksSayWhyAndChangeNothing) {
    // One report hides a design on this server.
    ASSERT_TRUE(server.start(root / "server", server.port(), {"--assets", BRASTEL_TEST_ASSET_DIR, "--report-threshold", "1"}))
        << server.log();
    launch({540, 960}, BRASTEL_TEST_ASSET_DIR);
    enterMain();
    dressUp();
    const int64_t hidden = uploadDesign(1);
    const int64_t removed = uploadDesign(2);
    ASSERT_GT(hidden, 0);
    ASSERT_GT(removed, hidden);
    run({"tap m_networkBtn", "wait 0.4", "wait-requests"});
    for (int i = 0; i < 2; ++i)
        run({"tap obj_networkPanel/cell_0/onTuuhou", "tap m_tuuhouKakuninnPanel/onTuuhou", "wait 0.6", "wait-requests",
             "expect-hidden m_tuuhouKakuninnPanel", "expect-text obj_msgPanel/m_msgText \"Reported. Thank you.\"",
             "tap obj_msgPanel/hidePanl", "tap obj_networkPanel/hidePanl", "tap m_networkBtn", "wait 0.4",
             "wait-requests"});
    ASSERT_EQ(fetch(designPageUrl(server.url(), hidden)).status, 404) << "reported, the design is hidden";
    run({"tap obj_networkPanel/hidePanl"});
    const std::string moderate = std::string(BRASTEL_SERVER_BINARY) + " moderate remove " + std::to_string(removed) +
                                 " --db " + (root / "server" / "server.sqlite").string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(moderate.c_str()), 0);

    const saveItemInfo before = recordFromLiveDesign();
    struct Case {
        std::string link;
        const char* message;
    } cases[] = {
        {designLink(hidden), obj_networkPanel::kDesignNotShared},
        {designLink(removed), obj_networkPanel::kDesignRemoved},
        {designLink(removed + 1000), obj_networkPanel::kDesignNotShared},
        {"brastel://d/0", obj_networkPanel::kNotADesignLink},
        {"brastel://d/-1", obj_networkPanel::kNotADesignLink},
        {"brastel://d/99999999999999999999", obj_networkPanel::kNotADesignLink},
        {"brastel://d/1x", obj_networkPanel::kNotADesignLink},
        {"brastel://d/../../etc/passwd", obj_networkPanel::kNotADesignLink},
        {"brastel://design/1", obj_networkPanel::kNotADesignLink},
        {"brastel:", obj_networkPanel::kNotADesignLink},
    };
    for (const Case& c : cases) {
        net::openDesignLink(c.link);
        run({"wait 0.1", "wait-requests"});
        EXPECT_EQ(message(), c.message) << c.link;
        EXPECT_FALSE(view("m_dlDataKakuninnPanel")->shownInHierarchy()) << c.link;
        EXPECT_TRUE(recordFromLiveDesign().sameDesign(before)) << c.link;
        if (view("obj_msgPanel")->shownInHierarchy()) run({"tap obj_msgPanel/hidePanl"});
    }
}

TEST(InstanceChannel, ASecondStartHandsItsLinkToTheFirstOfTheSameUser) {
    const auto dir = std::filesystem::temp_directory_path() / ("brastel-channel-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    const auto path = InstanceChannel::socketFor(dir, &error);
    ASSERT_TRUE(path) << error;
    EXPECT_EQ(InstanceChannel::socketFor(dir), path) << "the same folder, the same socket";
    EXPECT_NE(InstanceChannel::socketFor(dir / "other"), path);
    EXPECT_FALSE(InstanceChannel::handOver(*path, "brastel://d/1")) << "nobody listens yet";
    {
        InstanceChannel first;
        ASSERT_TRUE(first.listen(*path, &error)) << error;
        EXPECT_EQ((std::filesystem::status(*path).permissions() & std::filesystem::perms::others_all),
                  std::filesystem::perms::none);
        InstanceChannel second;
        EXPECT_FALSE(second.listen(*path, &error)) << "one app per data folder";
        EXPECT_TRUE(InstanceChannel::handOver(*path, "brastel://d/7"));
        EXPECT_TRUE(InstanceChannel::handOver(*path, "brastel://d/8"));
        EXPECT_EQ(first.take(), (std::vector<std::string>{"brastel://d/7", "brastel://d/8"}));
        EXPECT_TRUE(first.take().empty());
        // Far more than any link is dropped, not taken in part.
        EXPECT_TRUE(InstanceChannel::handOver(*path, std::string(InstanceChannel::kMaxMessage + 10, 'x')));
        EXPECT_TRUE(first.take().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(*path)) << "the socket goes with the app";
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace brastel::testing

#include "platform/data_dir.h"
#include "platform/pref_store.h"

namespace brastel::testing {
namespace {

TEST_F(LinksIntoTheApp, TheHeadlessAppOpensALinkFromItsCommandLine) {
    launch({540, 960}, BRASTEL_TEST_ASSET_DIR);
    enterMain();
    dressUp();
    const int64_t infoNo = uploadDesign(3);
    ASSERT_GT(infoNo, 0);
    main().m_obj_armorPanel->showPanel2(recordFromLiveDesign());
    const nlohmann::json uploaded = util_ItemInfo::dumpState();

    // A fresh data folder of a user past the tutorial, and a script that
    // takes the offer once the editor shows.
    const std::filesystem::path data = root / "headless";
    std::filesystem::create_directories(data);
    {
        DataDir dir(data);
        PrefStore prefs(dir);
        prefs.setInt(pref_keys::kTtrEnd, 2);
        ASSERT_TRUE(prefs.save());
    }
    const std::filesystem::path state = root / "state.json", script = root / "open-link.script", log = root / "headless.log";
    // The link's design is fetched once the editor shows, after the day's
    // bonus card opened, so its load question comes above that card.
    std::ofstream(script) << "wait 0.1\nwait-requests\ntap onStart\nwait 0.5\nwait-requests\n"
                             "expect-shown m_dlDataKakuninnPanel\ntap selectItem2\nwait 0.1\n"
                             "wait-requests\nexpect-shown m_swBackWord2\ndump-state "
                          << state.string() << "\nquit\n";
    const std::string command = "BRASTEL_DATA_HOSTURL=" + server.url() + " " + BRASTEL_APP_BINARY +
                                " --headless --data-dir " + data.string() + " --assets " + BRASTEL_TEST_ASSET_DIR +
                                " --script " + script.string() + " " + designLink(infoNo) + " >" + log.string() + " 2>&1";
    const int rc = std::system(command.c_str());
    std::ifstream logIn(log);
    const std::string said((std::istreambuf_iterator<char>(logIn)), std::istreambuf_iterator<char>());
    // Whatever fails below, the app's own account of the run comes with it.
    SCOPED_TRACE("the headless app said:\n" + said);
    ASSERT_EQ(rc, 0);
    std::ifstream stateIn(state);
    const nlohmann::json dumped = nlohmann::json::parse(stateIn, nullptr, false);
    ASSERT_FALSE(dumped.is_discarded()) << said;
    for (const auto& [key, value] : uploaded.items()) EXPECT_EQ(dumped.value(key, nlohmann::json()), value) << key;
    EXPECT_EQ(downloadsShown(infoNo), 1) << "one load, one download";
}

} // namespace
} // namespace brastel::testing
