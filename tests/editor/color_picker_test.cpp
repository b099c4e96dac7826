// The touch colour picker: what a user's tap or drag reports, that a colour
// set from code is not reported, the colour conversions behind it, its hex
// field, its recent colours and a layout where no part lies on another.
#include "platform/ui/color_picker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/hex_color.h"
#include "platform/ui/text_entry.h"

namespace {

namespace ui = brastel::ui;

// Compares each channel, alpha included, because conversions through HSV and canvas positions
// bring small rounding errors.
bool near(ui::Rgba a, ui::Rgba b, float eps = 2e-3f) {
    return std::fabs(a.r - b.r) < eps && std::fabs(a.g - b.g) < eps && std::fabs(a.b - b.b) < eps &&
           std::fabs(a.a - b.a) < eps;
}

// A picker within a root view, with its reports counted and the last one kept. The root owns the
// picker and m_picker only points to it. The position away from the origin makes the tests go
// through the conversion from local to canvas coordinates.
class Picker : public ::testing::Test {
protected:
    Picker() {
        m_picker = m_root.emplace<ui::ColorPicker>("m_colorPicker", ui::Vec2{1000, 300});
        m_picker->setPosition(20, -700);
        m_picker->onChange = [this](ui::Rgba c) {
            ++m_reports;
            m_last = c;
        };
        // The picker gets a pointer to the list, so a test can fill it or read it directly.
        m_picker->setRecentColours(&m_recents);
    }
    // A canvas point at a fraction of a local rectangle.
    ui::Vec2 at(const ui::Rect& r, float fx, float fy) const {
        // Fractions run from the lower left corner, with y upwards: fy 1 is the top edge and 0 the
        // bottom.
        return m_picker->localToWorld({r.x + r.w * fx, r.y + r.h * fy});
    }
    // Calls the picker's handler directly without a hit test, so a point outside its bounds
    // reaches it too. The test for taps outside the parts depends on that.
    void tapAt(ui::Vec2 p) {
        ui::PointerEvent e;
        e.position = e.startPosition = p;
        m_picker->onTap(e);
    }

    // Taps a child view such as the hex field or a recent colour. The pointer-down notice goes out
    // first, as that is what tells a focused field whether the press landed elsewhere.
    void tapView(ui::View& v) {
        ui::PointerEvent e;
        e.position = e.startPosition = v.worldPosition();
        ui::notifyPointerDown(m_root, &v);
        v.onTap(e);
    }
    ui::HexField& hex() { return *m_picker->hexField(); }

    ui::View m_root;
    ui::RecentColours m_recents;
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
        // The hue lies in a half-open range, so red is 0 and not 360.
        EXPECT_GE(h.h, 0);
        EXPECT_LT(h.h, 360);
    }
    EXPECT_NEAR(ui::toHsv({0, 1, 1, 1}).h, 180, 1e-3);
    // For magenta red is a maximum, and the usual formula gives -60 degrees, which has to be
    // brought round to 300.
    EXPECT_NEAR(ui::toHsv({1, 0, 1, 1}).h, 300, 1e-3);
}

TEST_F(Picker, ColourFromCodeIsShownNotReported) {
    m_picker->setColor({0.2f, 0.4f, 0.9f, 1});
    EXPECT_EQ(m_reports, 0);
    EXPECT_TRUE(near(m_picker->color(), {0.2f, 0.4f, 0.9f, 1}));
    // Unlike setColor, pickAsUser goes the way of a user's change and so reports.
    m_picker->pickAsUser({1, 0, 0, 1});
    EXPECT_EQ(m_reports, 1);
    EXPECT_TRUE(near(m_last, {1, 0, 0, 1}));
}

// A tap reports even when it repeats the colour shown.
TEST_F(Picker, TapOnTheSquareSetsSaturationAndValue) {
    // Fixes the hue for the taps that follow. In the square x is the saturation and y the value,
    // so the point (0.5, 1) keeps red at 1 and leaves green and blue at 1 - 0.5 = 0.5.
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
    // One report for each of the four taps; the setColor at the start adds none.
    EXPECT_EQ(m_reports, 4);
}

TEST_F(Picker, DragAlongTheHueBarReportsEachChange) {
    m_picker->setColor({1, 0, 0, 1});
    const ui::Rect hue = m_picker->hueRect();
    ui::PointerEvent e;
    // The drag starts at the top of the bar, which is hue 0. The hue grows downwards, so a height
    // of 2/3 is 120 degrees and 1/3 is 240.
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
    // The lower end is red again, and converting it back from RGB may land just under 360 or at 0,
    // so both are accepted.
    EXPECT_TRUE(h > 359 || h < 1) << "the bottom of the bar comes round to red, not " << h;
    EXPECT_GE(m_reports, 3);
}

TEST_F(Picker, SwatchTapAlwaysReports) {
    const auto presets = m_picker->presets();
    // Makes sure that swatch 3 exists before its rectangle and colour are used.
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
    // Grey has no hue of its own, so the picker must keep the 120 degrees tapped before. The tap
    // in the upper right corner then gives full green; had the hue fallen back to 0, it would give
    // red.
    m_picker->setColor({0.5f, 0.5f, 0.5f, 1});
    const ui::Rect sq = m_picker->squareRect();
    tapAt(at(sq, 1, 1));
    EXPECT_TRUE(near(m_picker->color(), {0, 1, 0, 1}, 5e-3f));
}

TEST_F(Picker, TapsOutsideThePartsChangeNothing) {
    m_picker->setColor({0.3f, 0.3f, 0.8f, 1});
    const ui::Rect all = m_picker->localRect();
    const ui::Rect sq = m_picker->squareRect();
    // The first point is 40 above the top edge, the second 200 to the right of the picker.
    tapAt(m_picker->localToWorld({all.x + all.w * 0.5f, all.y + all.h + 40}));
    tapAt(m_picker->localToWorld({all.x + all.w + 200, sq.y + 10}));
    EXPECT_EQ(m_reports, 0);
    EXPECT_TRUE(near(m_picker->color(), {0.3f, 0.3f, 0.8f, 1}));
}

// The part editor's and face editor's picker, the background panel's
// narrow one, and the tests' own.
TEST(PickerLayout, NoPartLiesOnAnotherAndAllStayInside) {
    const ui::Vec2 sizes[] = {{1010, 268}, {500, 365}, {1000, 300}};
    for (const ui::Vec2 size : sizes) {
        ui::ColorPicker picker("p", size);
        // The background panel's narrow pickers have six presets each.
        if (size.x < 700) picker.setPresets(std::vector<ui::Rgba>(6, ui::Rgba{}));
        struct Part {
            std::string name;
            ui::Rect r;
        };
        std::vector<Part> parts = {{"square", picker.squareRect()},
                                   {"hue", picker.hueRect()},
                                   {"hex", picker.hexRect()},
                                   {"eyedropper", picker.eyedropperRect()}};
        for (size_t i = 0; i < picker.presets().size(); ++i) parts.push_back({"preset " + std::to_string(i), picker.swatchRect(i)});
        // All the places for recent colours are laid out and checked, though the picker has no
        // colours to show in them.
        for (size_t i = 0; i < ui::RecentColours::kMax; ++i) parts.push_back({"recent " + std::to_string(i), picker.recentRect(i)});
        const ui::Rect all = picker.localRect();
        for (size_t i = 0; i < parts.size(); ++i) {
            const ui::Rect& a = parts[i].r;
            const std::string where = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) + " " + parts[i].name;
            // Each part must be at least 30 units wide and high.
            EXPECT_GE(a.w, 30) << where;
            EXPECT_GE(a.h, 30) << where;
            EXPECT_TRUE(a.x >= all.x && a.y >= all.y && a.x + a.w <= all.x + all.w + 0.01f &&
                        a.y + a.h <= all.y + all.h + 0.01f)
                << where << " leaves the picker";
            // Starting at i + 1 tests each pair once and no part against itself.
            for (size_t j = i + 1; j < parts.size(); ++j) {
                const ui::Rect& b = parts[j].r;
                // Two rectangles are apart if one ends before the other begins on either axis.
                // Touching edges count as apart.
                const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
                EXPECT_TRUE(apart) << where << " overlaps " << parts[j].name;
            }
        }
    }
}

// findTextEntry returns the view that currently takes typing, or null. Both ways of giving it up
// are tried: cancelling, and hiding the picker while the field is still focused.
TEST_F(Picker, HexFieldTakesTypingOnlyAfterATap) {
    EXPECT_EQ(ui::findTextEntry(m_root), nullptr) << "an unused field must leave the editor's keys alone";
    tapView(hex());
    EXPECT_EQ(ui::findTextEntry(m_root), &hex());
    hex().cancel();
    EXPECT_EQ(ui::findTextEntry(m_root), nullptr);
    tapView(hex());
    m_picker->hide();
    EXPECT_EQ(ui::findTextEntry(m_root), nullptr) << "a hidden field takes no typing";
}

TEST_F(Picker, HexTextAppliesAsOneUserChange) {
    m_picker->setColor({0.2f, 0.4f, 0.9f, 1});
    EXPECT_EQ(hex().text(), ui::formatHexColor({0.2f, 0.4f, 0.9f, 1}));
    tapView(hex());
    // The whole text is selected: typing replaces it.
    hex().typeText("#c4");
    // The selection is gone after the first input, so this one is appended.
    hex().typeText("3");
    EXPECT_EQ(hex().text(), "#c43");
    hex().accept();
    EXPECT_EQ(m_reports, 1);
    // The short form doubles each digit, so c43 becomes CC4433. Accepting also rewrites the field
    // in the full form, and the typing before it reports nothing.
    EXPECT_EQ(m_picker->color(), *ui::parseHexColor("#CC4433"));
    EXPECT_EQ(hex().text(), "#CC4433");
    EXPECT_FALSE(hex().focused());
    EXPECT_EQ(m_recents.text(), "#CC4433");
}

TEST_F(Picker, RefusedHexTextChangesNothing) {
    // Five digits, seven digits, letters outside the hex range, a word and no text at all.
    const char* refused[] = {"#12345", "#GGGGGG", "#1234567", "blue", ""};
    for (const char* text : refused) {
        // Gives each pass the same start colour. Since code sets it, it adds nothing to the
        // reports, which must still be 0 after all five texts.
        m_picker->setColor({0.3f, 0.6f, 0.1f, 1});
        const ui::Rgba before = m_picker->color();
        tapView(hex());
        hex().backspace(); // clears the selected text
        hex().typeText(text);
        hex().accept();
        EXPECT_TRUE(hex().refused()) << text;
        EXPECT_TRUE(hex().focused()) << "the user may mend it: " << text;
        EXPECT_EQ(m_picker->color(), before) << text;
        // Editing takes the red outline away; Escape shows the colour again.
        hex().typeText("x");
        EXPECT_FALSE(hex().refused()) << text;
        hex().cancel();
        EXPECT_EQ(hex().text(), ui::formatHexColor(before)) << text;
        EXPECT_FALSE(hex().focused()) << text;
    }
    EXPECT_EQ(m_reports, 0);
    EXPECT_TRUE(m_recents.colours().empty());
}

TEST_F(Picker, LeavingTheHexFieldAppliesOrRefuses) {
    auto* elsewhere = m_root.emplace<ui::View>("elsewhere");
    tapView(hex());
    // Six digits are accepted without the leading # too.
    hex().typeText("00ff00");
    // A press on another view applies the typed text just as accept does.
    ui::notifyPointerDown(m_root, elsewhere);
    EXPECT_EQ(m_reports, 1);
    EXPECT_EQ(m_picker->color(), (ui::Rgba{0, 1, 0, 1}));
    // A press inside the field itself is no leaving.
    tapView(hex());
    hex().typeText("#zz");
    ui::notifyPointerDown(m_root, &hex());
    EXPECT_TRUE(hex().focused());
    ui::notifyPointerDown(m_root, elsewhere);
    // Leaving with bad text differs from accepting it: the focus goes, but the text and its
    // refused mark remain, and the colour and report count stay as they were.
    EXPECT_FALSE(hex().focused());
    EXPECT_TRUE(hex().refused()) << "the refused text stays shown in red";
    EXPECT_EQ(m_reports, 1);
    EXPECT_EQ(m_picker->color(), (ui::Rgba{0, 1, 0, 1}));
}

TEST_F(Picker, RecentColoursJoinWhenAChangeEnds) {
    const ui::Rect sq = m_picker->squareRect();
    tapAt(at(sq, 1, 1));
    EXPECT_EQ(m_recents.colours().size(), 1u);
    // A drag is one colour however many steps it took: the one it ended on.
    ui::PointerEvent e;
    e.startPosition = e.position = at(sq, 0.2f, 0.2f);
    m_picker->onDragBegin(e);
    // The steps along the diagonal change the colour several times, yet none of them may enter the
    // list before the drag ends.
    for (float f = 0.3f; f < 0.9f; f += 0.1f) {
        e.position = at(sq, f, f);
        m_picker->onDrag(e);
    }
    EXPECT_EQ(m_recents.colours().size(), 1u);
    // The end point differs from the last step, so the list must take the colour at the release
    // and not the one from the last onDrag.
    e.position = at(sq, 0.9f, 0.5f);
    m_picker->onDragEnd(e);
    ASSERT_EQ(m_recents.colours().size(), 2u);
    EXPECT_EQ(ui::formatHexColor(m_recents.colours()[0]), ui::formatHexColor(m_picker->color()));
    // Two colours fill views 0 and 1, and the unused third stays hidden.
    EXPECT_TRUE(m_picker->recentViews()[1]->isVisible());
    EXPECT_FALSE(m_picker->recentViews()[2]->isVisible());
}

TEST_F(Picker, TappingARecentColourAppliesItAndPutsItFirst) {
    // add puts the newest colour first, so the list ends up in the reverse of this order.
    for (const char* c : {"#111111", "#222222", "#333333"}) m_recents.add(*ui::parseHexColor(c));
    ASSERT_EQ(m_recents.text(), "#333333,#222222,#111111");
    // View 2 shows the oldest colour, #111111. Applying it moves it to the front without adding a
    // second copy, so the list keeps its three entries.
    tapView(*m_picker->recentViews()[2]);
    EXPECT_EQ(m_reports, 1);
    EXPECT_EQ(m_picker->color(), *ui::parseHexColor("#111111"));
    EXPECT_EQ(m_recents.text(), "#111111,#333333,#222222");
    // The views keep their names and places; only the colours they show change.
    EXPECT_EQ(m_picker->recentViews()[0]->name(), "recent_0");
}

} // namespace
