// The headless app with its artwork, in the main scene, for the capture and
// share tests: helpers to reach preview, share, and read the pictures back.
#pragma once

#include "app/app_fixture.h"
#include "capture/share_flow.h"
#include "capture/share_sheet_panel.h"
#include "editor/back_color_panel.h"
#include "editor/go_main.h"
#include "platform/png_file.h"

namespace brastel::testing {

class CaptureApp : public HeadlessApp {
protected:
    void SetUp() override {
        HeadlessApp::SetUp();
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    }

    void openMain(ui::IntSize size = {540, 960}) {
        launch(size, BRASTEL_TEST_ASSET_DIR);
        run({"wait 0.5", "tap onStart", "wait 0.5", "expect-scene S_Main"});
        // The first start of the main scene grants the first login bonus.
        if (ui::View* bonus = view("obj_loginBonusPanel"); bonus && bonus->shownInHierarchy())
            run({"tap obj_loginBonusPanel/hidePanl"});
    }
    go_Main& main() const { return *shell->scene()->controllerAs<go_Main>(); }
    capture::ShareSheetPanel& sheet() const {
        return *dynamic_cast<capture::ShareSheetPanel*>(view("m_shareSheet"));
    }
    std::filesystem::path picture() const { return services->dataDir().pathOf("image.png"); }
    void chooseBackground(int32_t id) { main().m_obj_backColorPanel->doSelectItem(id); }
    void enterPreviewControls() {
        main().onPREVIEWBtn();
        main().onswBack();
        driver->frames(1);
    }
    // Runs frames until the share sheet shows (or `limit` frames passed).
    bool waitForSheet(int limit = 30) {
        for (int i = 0; i < limit; ++i) {
            if (view("m_shareSheet")->shownInHierarchy()) return true;
            driver->frames(1);
        }
        return false;
    }
    // Where a canvas point of the view lands on the screen, in pixels.
    ui::Vec2 pixelOf(const char* name, ui::Vec2 local = {0, 0}) const {
        return shell->canvasToPixel(view(name)->worldTransform().apply(local));
    }
    static const uint8_t* at(const PngContent& png, ui::Vec2 p) {
        return png.rgba.data() + (size_t(p.y) * size_t(png.width) + size_t(p.x)) * 4;
    }
};

} // namespace brastel::testing
