// Sharing through the headless app: the screenshot with an ordinary
// background, the read-back with the transparent one, the controls hidden
// and back, the file replaced each time, and the failures the user is told.
#include <fstream>

#include "capture_fixture.h"
#include "core/busy_indicator.h"
#include "platform/desktop_share_sheet.h"

namespace brastel::testing {
namespace {

using CaptureShare = CaptureApp;

TEST_F(CaptureShare, PatternBackgroundGivesAnOpaqueScreenshotWithoutThePreviewControls) {
    openMain();
    chooseBackground(110003);
    enterPreviewControls();
    const ui::Vec2 button = pixelOf("m_ro0Btn");
    const ui::Vec2 figure = pixelOf("m_armorPanelRect", {0, 300});
    run({"tap onShare", "expect-hidden m_prevBtnPanel", "expect-shown m_indecator"});
    ASSERT_TRUE(waitForSheet());
    run({"expect-shown m_prevBtnPanel", "expect-hidden m_indecator"});
    EXPECT_EQ(sheet().preset().back, capture::PictureBack::With);

    const PngContent shared = readPng(picture(), PngPixels::Keep);
    ASSERT_TRUE(shared.ok()) << shared.detail;
    EXPECT_FALSE(shared.alpha) << "an ordinary background is opaque";
    EXPECT_EQ(shared.width, 540);
    EXPECT_EQ(shared.height, 960);
    run({"tap hidePanl", std::string("screenshot " + (root / "after.png").string()).c_str()});
    const PngContent after = readPng(root / "after.png", PngPixels::Keep);
    ASSERT_TRUE(after.ok());
    // The controls are on the screen now but were not in the picture; the
    // rest of the screen is the same.
    EXPECT_NE(std::memcmp(at(shared, button), at(after, button), 3), 0);
    EXPECT_EQ(std::memcmp(at(shared, figure), at(after, figure), 3), 0);
    EXPECT_EQ(std::memcmp(at(shared, {5, 5}), at(after, {5, 5}), 3), 0);
    EXPECT_NE(std::memcmp(at(shared, figure), at(shared, {5, 5}), 3), 0) << "the figure is in the picture";
}

TEST_F(CaptureShare, TransparentBackgroundIsReadBackWithAlpha) {
    openMain();
    chooseBackground(obj_backColorPanel::kTransparentID);
    enterPreviewControls();
    // The read-back is taken and shared within the tap's two frames.
    run({"expect-shown m_toumeiImg", "tap onShare"});
    ASSERT_TRUE(waitForSheet());
    run({"expect-shown m_toumeiImg", "expect-shown m_prevBtnPanel", "expect-hidden m_indecator"});
    EXPECT_EQ(sheet().preset().back, capture::PictureBack::Transparent);
    const PngContent png = readPng(picture(), PngPixels::Keep);
    ASSERT_TRUE(png.ok()) << png.detail;
    EXPECT_TRUE(png.alpha);
    for (ui::Vec2 corner : {ui::Vec2{0, 0}, {539, 0}, {0, 959}, {539, 959}})
        EXPECT_EQ(at(png, corner)[3], 0) << corner.x << "," << corner.y;
    EXPECT_EQ(at(png, pixelOf("m_armorPanelRect", {0, 300}))[3], 255) << "the figure's body is opaque";
}

TEST_F(CaptureShare, FromTheMenuTheControlsStayAsTheyWere) {
    openMain();
    run({"tap onShare2", "expect-shown m_indecator"});
    ASSERT_TRUE(waitForSheet());
    // A share from editing mode must not bring the preview controls out.
    run({"expect-hidden m_prevBtnPanel", "expect-hidden m_indecator", "expect-shown m_menuPanel"});
    const ShareRequest& shared = sheet().request();
    EXPECT_EQ(shared.text, "#Brastel");
    EXPECT_EQ(shared.url, main().appUrl);
    EXPECT_FALSE(shared.url.empty());
    EXPECT_EQ(shared.image, picture());
}

TEST_F(CaptureShare, EachShareReplacesTheEarlierPicture) {
    openMain();
    std::ofstream(picture()) << "an old picture";
    run({"tap onShare2"});
    ASSERT_TRUE(waitForSheet());
    const PngContent first = readPng(picture(), PngPixels::Keep);
    ASSERT_TRUE(first.ok()) << "the old file was replaced by a picture";
    run({"tap hidePanl"});
    main().onActionRo2();
    main().onActionRo2();
    run({"tap onShare2"});
    ASSERT_TRUE(waitForSheet());
    const PngContent second = readPng(picture(), PngPixels::Keep);
    ASSERT_TRUE(second.ok());
    EXPECT_NE(first.rgba, second.rgba) << "the turned figure is the new picture";
}

// A capture that never arrives (no frame is ever drawn) used to leave the
// busy indicator turning and the controls hidden for good.
TEST_F(CaptureShare, AScreenshotThatNeverComesIsReportedAfterThreeSeconds) {
    openMain();
    enterPreviewControls();
    FakeScreenCapture never;
    never.dropFrameEndHooks();
    ScreenCapture* real = shell->context().capture;
    shell->context().capture = &never;
    run({"tap onShare", "wait 2.5", "expect-hidden m_prevBtnPanel", "expect-shown m_indecator", "wait 0.6",
         "expect-shown m_prevBtnPanel", "expect-hidden m_indecator", "expect-text m_msgText \"Capture failed\"",
         "expect-hidden m_shareSheet"});
    shell->context().capture = real;
}

// The read-back wrote nothing (the renderer could not draw offscreen): the
// share sheet must not open on a missing or partial file.
TEST_F(CaptureShare, AReadBackWithoutAFileIsReported) {
    openMain();
    chooseBackground(obj_backColorPanel::kTransparentID);
    enterPreviewControls();
    FakeScreenCapture broken;
    ScreenCapture* real = shell->context().capture;
    shell->context().capture = &broken;
    // The hook was given to the capture in use when the share started.
    run({"tap onShare"});
    std::ofstream(picture(), std::ios::binary) << "\x89PNG\r\n\x1a\n truncated";
    main().EndCapture();
    driver->frames(1);
    run({"expect-text m_msgText \"Capture failed\"", "expect-hidden m_shareSheet", "expect-shown m_prevBtnPanel",
         "expect-hidden m_indecator"});
    shell->context().capture = real;
}

TEST_F(CaptureShare, TheSheetSavesOpensAndCopies) {
    openMain();
    run({"tap onShare2"});
    ASSERT_TRUE(waitForSheet());
    run({"tap onSavePicture"});
    const std::filesystem::path saved = sheet().savedPath();
    EXPECT_EQ(saved.parent_path(), services->dataDir().pathOf("Pictures"));
    EXPECT_EQ(saved.filename().string().rfind("brastel-", 0), 0u) << saved;
    EXPECT_TRUE(looksLikeCompletePng(saved));
    run({("expect-text m_pathText \"Saved as " + saved.filename().string() + "\\nin " + saved.parent_path().string() +
          "\"").c_str()});
    run({"tap onOpenPicture", "tap onCopyText", "expect-text m_pathText \"Text and link copied\""});
    const std::string state = driver->stateJson();
    EXPECT_NE(state.find(saved.string()), std::string::npos) << "opened in the viewer";
    EXPECT_NE(state.find("#Brastel " + main().appUrl), std::string::npos) << state;
}

TEST_F(CaptureShare, WithNoViewerOnThePathOpenPictureSaysSo) {
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    std::filesystem::create_directories(root / "no-programs");
    ::setenv("PATH", (root / "no-programs").c_str(), 1);
    openMain();
    run({"tap onShare2"});
    ASSERT_TRUE(waitForSheet());
    run({"tap onOpenPicture", "expect-text m_pathText \"No picture viewer could be started\""});
    EXPECT_EQ(driver->stateJson().find("image.png"), std::string::npos) << "nothing handed to a viewer";
    ::setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(CaptureShare, ADatedNameNeverOverwrites) {
    const auto folder = root / "pics";
    std::filesystem::create_directories(folder);
    // 2026-12-23 18:15:02 as local wall-clock seconds.
    const int64_t t = 1798049702;
    const auto first = capture::ShareSheetPanel::datedName(folder, t);
    EXPECT_EQ(first.filename(), "brastel-2026-12-23-181502.png");
    std::ofstream(first) << "x";
    EXPECT_EQ(capture::ShareSheetPanel::datedName(folder, t).filename(), "brastel-2026-12-23-181502-2.png");
}

} // namespace
} // namespace brastel::testing
