// Export presets: the figure alone cropped close around it, larger pictures
// drawn again at their size, and the background kept or left transparent.
#include "capture_fixture.h"

namespace brastel::testing {
namespace {

using CaptureExport = CaptureApp;

// The rectangle of pixels with alpha above zero.
capture::PixelRect opaqueBounds(const PngContent& png) {
    int x0 = png.width, y0 = png.height, x1 = -1, y1 = -1;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            if (png.rgba[(size_t(y) * size_t(png.width) + size_t(x)) * 4 + 3] != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

TEST_F(CaptureExport, FigureAloneHugsTheWholeFigureAtEverySizeAndZoom) {
    // Zoomed in preview, the figure reaches past the screen's edges: the
    // figure alone was cropped at them, cutting off a shoulder and the
    // plume. It is drawn offscreen whole, so its drawn pixels never touch
    // the picture's edge.
    struct Case {
        int zoomSteps;
        bool pastTheScreen; // the figure reaches beyond the screen
    } cases[] = {{0, false}, {8, true}};
    openMain();
    enterPreviewControls();
    int zoomed = 0;
    for (const Case& c : cases) {
        for (; zoomed < c.zoomSteps; ++zoomed) run({"tap m_zoomBtn"});
        run({"tap onShare"});
        ASSERT_TRUE(waitForSheet());
        run({"tap onAreaFigure", "tap onBackClear"});
        for (int scale : {1, 2}) {
            SCOPED_TRACE("zoom steps " + std::to_string(c.zoomSteps) + ", scale " + std::to_string(scale));
            run({("tap onScale" + std::to_string(scale)).c_str(), "tap onSavePicture"});
            const PngContent png = readPng(sheet().savedPath(), PngPixels::Keep);
            ASSERT_TRUE(png.ok());
            EXPECT_TRUE(png.alpha);
            // The sheet told the picture's own size beforehand.
            run({("expect-text m_sizeText \"" + std::to_string(png.width) + " \xC3\x97 " + std::to_string(png.height) +
                  " pixels\"").c_str()});
            // Left beside the test to be looked at.
            std::filesystem::copy_file(sheet().savedPath(), "figure-alone-zoom" + std::to_string(c.zoomSteps) + "-" +
                                                                std::to_string(scale) + "x.png",
                                       std::filesystem::copy_options::overwrite_existing);
            const capture::PixelRect drawn = opaqueBounds(png);
            // The margin on each side, in pixels of this picture: a few at
            // 1 ×, as many again per step of size, never none.
            const int left = drawn.x, top = drawn.y;
            const int right = png.width - drawn.x - drawn.w, bottom = png.height - drawn.y - drawn.h;
            for (int margin : {left, top, right, bottom}) {
                EXPECT_GE(margin, 1);
                EXPECT_LE(margin, (capture::kCropMargin + 1) * scale);
            }
            if (c.pastTheScreen) {
                EXPECT_GT(png.height, 960 * scale) << "the whole figure, taller than the screen";
            } else {
                EXPECT_LT(png.width, 540 * scale) << "cropped";
                EXPECT_LT(png.height, 960 * scale) << "cropped";
            }
        }
        run({"tap m_shareSheet/hidePanl"});
    }
}

TEST_F(CaptureExport, LargerPicturesAreDrawnAgainNotEnlarged) {
    openMain();
    chooseBackground(110003);
    enterPreviewControls();
    run({"tap onShare"});
    ASSERT_TRUE(waitForSheet());
    run({"tap onScale4", "expect-text m_sizeText \"2160 \xC3\x97 3840 pixels\"", "tap onSavePicture"});
    const PngContent png = readPng(sheet().savedPath(), PngPixels::Keep);
    ASSERT_TRUE(png.ok());
    EXPECT_FALSE(png.alpha);
    EXPECT_EQ(png.width, 2160);
    EXPECT_EQ(png.height, 3840);
    // Enlarging would repeat each screen pixel in 4 × 4 blocks; drawn
    // again, the figure's edges fall inside the blocks.
    int splitBlocks = 0;
    for (int by = 0; by < 960; by += 3)
        for (int bx = 0; bx < 540; bx += 3) {
            const uint8_t* first = png.rgba.data() + (size_t(by * 4) * 2160 + size_t(bx * 4)) * 4;
            for (int k = 1; k < 16; ++k) {
                const uint8_t* p = png.rgba.data() + (size_t(by * 4 + k / 4) * 2160 + size_t(bx * 4 + k % 4)) * 4;
                if (std::memcmp(p, first, 3) != 0) {
                    ++splitBlocks;
                    break;
                }
            }
        }
    EXPECT_GT(splitBlocks, 200);
}

} // namespace
} // namespace brastel::testing
