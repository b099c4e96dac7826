// The touch colour picker: what a user's tap or drag reports, that a colour
// set from code is not reported, and the colour conversions behind it.
#include "platform/ui/color_picker.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace ui = brastel::ui;

bool near(ui::Rgba a, ui::Rgba b, float eps = 2e-3f) {
    return std::fabs(a.r - b.r) < eps && std::fabs(a.g - b.g) < eps && std::fabs(a.b - b.b) < eps &&
           std::fabs(a.a - b.a) < eps;
}

class Picker : public ::testing::Test {
protected:
    Picker() {
        m_picker = m_root.emplace<ui::ColorPicker>("m_colorPicker", ui::Vec2{1000, 300});
        m_picker->setPosition(20, -700);
        m_picker->onChange = [this](ui::Rgba c) {
            ++m_reports;
            m_last = c;
        };
    }
    // A canvas point at a fraction of a local rectangle.
    ui::Vec2 at(const ui::Rect& r, float fx, float fy) const {
        return m_picker->localToWorld({r.x + r.w * fx, r.y + r.h * fy});
    }
    void tapAt(ui::Vec2 p) {
        ui::PointerEvent e;
        e.position = e.startPosition = p;
        m_picker->onTap(e);
    }

    ui::View m_root;
    ui::ColorPicker* m_picker = nullptr;
    int m_reports = 0;
    ui::Rgba m_last;
};

TEST(ColorConversions, RoundTripThroughHsv) {
    const ui::Rgba cases[] = {{1, 0, 0, 1},       {0, 1, 0, 1},   {0, 0, 1, 1},      {1, 1, 1, 1},
                              {0, 0, 0, 1},       {0.5f, 0.5f, 0.5f, 1}, {0.2f, 0.4f, 0.9f, 1}, {0.9f, 0.7f, 0.1f, 1},
                              {0.6f, 0.1f, 0.5f, 1}};
    for (const ui::Rgba& c : cases) {
        const ui::Hsv h = ui::toHsv(c);
        EXPECT_TRUE(near(ui::fromHsv(h), c)) << c.r << " " << c.g << " " << c.b << " -> h " << h.h;
        EXPECT_GE(h.h, 0);
        EXPECT_LT(h.h, 360);
    }
    EXPECT_NEAR(ui::toHsv({0, 1, 1, 1}).h, 180, 1e-3);
    EXPECT_NEAR(ui::toHsv({1, 0, 1, 1}).h, 300, 1e-3);
}

TEST_F(Picker, ColourFromCodeIsShownNotReported) {
    m_picker->setColor({0.2f, 0.4f, 0.9f, 1});
    EXPECT_EQ(m_reports, 0);
    EXPECT_TRUE(near(m_picker->color(), {0.2f, 0.4f, 0.9f, 1}));
    m_picker->pickAsUser({1, 0, 0, 1});
    EXPECT_EQ(m_reports, 1);
    EXPECT_TRUE(near(m_last, {1, 0, 0, 1}));
}

// A tap reports even when it repeats the colour shown.
TEST_F(Picker, TapOnTheSquareSetsSaturationAndValue) {
    m_picker->setColor({1, 0, 0, 1}); // hue 0
    const ui::Rect sq = m_picker->squareRect();
    struct {
        float fx, fy;
        ui::Rgba expect;
    } cases[] = {
        {1, 1, {1, 0, 0, 1}},          // full colour in the upper right
        {0, 1, {1, 1, 1, 1}},          // white in the upper left
        {0.5f, 0, {0, 0, 0, 1}},       // black along the bottom
        {0.5f, 1, {1, 0.5f, 0.5f, 1}}, // half saturation
    };
    for (const auto& c : cases) {
        tapAt(at(sq, c.fx, c.fy));
        EXPECT_TRUE(near(m_picker->color(), c.expect, 5e-3f)) << c.fx << ", " << c.fy;
    }
    EXPECT_EQ(m_reports, 4);
}

TEST_F(Picker, DragAlongTheHueBarReportsEachChange) {
    m_picker->setColor({1, 0, 0, 1});
    const ui::Rect hue = m_picker->hueRect();
    ui::PointerEvent e;
    e.startPosition = e.position = at(hue, 0.5f, 1.0f);
    m_picker->onDragBegin(e);
    e.position = at(hue, 0.5f, 2.0f / 3.0f); // a third of the way down: green
    m_picker->onDrag(e);
    EXPECT_TRUE(near(m_last, {0, 1, 0, 1}, 5e-3f));
    e.position = at(hue, 0.5f, 1.0f / 3.0f); // blue
    m_picker->onDrag(e);
    EXPECT_TRUE(near(m_last, {0, 0, 1, 1}, 5e-3f));
    // Past the bar's end the hue stays at the end; the drag started on the
    // bar, so it keeps steering the hue even over the square.
    e.position = m_picker->localToWorld({m_picker->squareRect().x + 10, hue.y - 200});
    m_picker->onDragEnd(e);
    const float h = ui::toHsv(m_picker->color()).h;
    EXPECT_TRUE(h > 359 || h < 1) << "the bottom of the bar comes round to red, not " << h;
    EXPECT_GE(m_reports, 3);
}

TEST_F(Picker, SwatchTapAlwaysReports) {
    const auto presets = m_picker->presets();
    ASSERT_GE(presets.size(), 6u);
    const ui::Rect r = m_picker->swatchRect(3);
    tapAt(m_picker->localToWorld({r.x + r.w / 2, r.y + r.h / 2}));
    EXPECT_EQ(m_reports, 1);
    EXPECT_TRUE(near(m_last, presets[3]));
    // The same swatch again: the user may be applying it to another colour button.
    tapAt(m_picker->localToWorld({r.x + r.w / 2, r.y + r.h / 2}));
    EXPECT_EQ(m_reports, 2);
}

TEST_F(Picker, GreyKeepsTheHueTheUserChose) {
    const ui::Rect hue = m_picker->hueRect();
    tapAt(at(hue, 0.5f, 2.0f / 3.0f)); // green
    m_picker->setColor({0.5f, 0.5f, 0.5f, 1});
    const ui::Rect sq = m_picker->squareRect();
    tapAt(at(sq, 1, 1));
    EXPECT_TRUE(near(m_picker->color(), {0, 1, 0, 1}, 5e-3f));
}

TEST_F(Picker, TapsOutsideThePartsChangeNothing) {
    m_picker->setColor({0.3f, 0.3f, 0.8f, 1});
    const ui::Rect all = m_picker->localRect();
    const ui::Rect sq = m_picker->squareRect();
    tapAt(m_picker->localToWorld({all.x + all.w * 0.5f, all.y + all.h + 40}));
    tapAt(m_picker->localToWorld({all.x + all.w + 200, sq.y + 10}));
    EXPECT_EQ(m_reports, 0);
    EXPECT_TRUE(near(m_picker->color(), {0.3f, 0.3f, 0.8f, 1}));
}

} // namespace
