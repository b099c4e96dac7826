// The eyedropper's read-back over a fake capture: the figure's coverage
// decides whether a pixel counts, the colour comes back without the
// coverage mixed in, and a point off the screen draws nothing.
#include "editor/figure_colour.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

namespace {

namespace ui = brastel::ui;

TEST(FigureColour, CoverageDecidesAndIsDividedOut) {
    struct {
        std::array<uint8_t, 4> drawn;
        std::optional<ui::Rgba> expect;
    } cases[] = {
        {{255, 0, 0, 255}, ui::Rgba{1, 0, 0, 1}},
        {{40, 80, 120, 255}, ui::Rgba{40 / 255.0f, 80 / 255.0f, 120 / 255.0f, 1}},
        // Half covered over the transparent target: channels carry the half.
        {{100, 50, 0, 128}, ui::Rgba{100 / 128.0f, 50 / 128.0f, 0, 1}},
        {{100, 50, 0, 127}, std::nullopt}, // mostly background
        {{0, 0, 0, 0}, std::nullopt},
    };
    ui::View figure("figure");
    for (const auto& c : cases) {
        brastel::FakeScreenCapture capture;
        capture.setPictureFill(c.drawn);
        const auto got = brastel::editor::figureColourAt(capture, {&figure}, {}, {540, 960}, {10, -20});
        EXPECT_EQ(capture.pictures(), 1);
        ASSERT_EQ(got.has_value(), c.expect.has_value()) << int(c.drawn[3]);
        if (got) {
            EXPECT_NEAR(got->r, c.expect->r, 1e-5f);
            EXPECT_NEAR(got->g, c.expect->g, 1e-5f);
            EXPECT_NEAR(got->b, c.expect->b, 1e-5f);
            EXPECT_EQ(got->a, 1);
        }
    }
}

TEST(FigureColour, APointOffTheScreenDrawsNothing) {
    ui::View figure("figure");
    brastel::FakeScreenCapture capture;
    capture.setPictureFill({255, 255, 255, 255});
    // The reference canvas is 1080 wide: on a 540-wide screen x = 600 is off it.
    for (const ui::Vec2 p : {ui::Vec2{600, 0}, ui::Vec2{0, -1000}, ui::Vec2{NAN, 0}})
        EXPECT_FALSE(brastel::editor::figureColourAt(capture, {&figure}, {}, {540, 960}, p).has_value());
    EXPECT_EQ(capture.pictures(), 0);
}

} // namespace
