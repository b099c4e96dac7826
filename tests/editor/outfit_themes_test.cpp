// Outfit themes: the table's colours are real and the themes tell apart; a
// theme repaints every armour colour by role and the garments, and nothing
// else; in the scene a tap is one undo step, the panel closes with Escape,
// and the tutorial keeps the menu button out of reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>

#include "core/item_codes.h"
#include "editor/design_history.h"
#include "editor/outfit_themes.h"
#include "editor/randomize.h"
#include "editor/theme_panel.h"
#include "editor/ttr_panel.h"
#include "platform/ui/key_chord.h"
#include "platform/ui/tap_check.h"
#include "scene_fixture.h"

namespace ui = brastel::ui;
namespace ed = brastel::editor;

namespace {

bool realColour(const Color& c) {
    for (float v : {c.r, c.g, c.b, c.a})
        if (!std::isfinite(v) || v < 0 || v > 1) return false;
    return c.a == 1;
}

std::string show(const Color& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// A design of the user's own: random parts, colours, a face and two jewels,
// with a few parts moved, sized and turned away from their defaults.
DesignSnapshot ownDesign() {
    std::mt19937 rng(4);
    DesignSnapshot d = ed::randomizeDesign(util_ItemInfo::snapshot(), {}, rng);
    d.armor[ItemType::shoulderL].X = -260;
    d.armor[ItemType::shoulderL].rotate = 12;
    d.armor[ItemType::head].Scale = 1.2f;
    d.armor[ItemType::body1].LR = 1;
    d.faces[size_t(ItemType::eye - 400)].Color3 = Color::rgb255(10, 120, 40);
    for (int id : {1, 2}) {
        structJewel j;
        j.itemID = 100000 + id;
        j.itemAddID = id;
        j.pos = {float(40 * id), 300};
        j.itemColor1 = Color::rgb255(200, 30, 60);
        d.jewels.push_back(j);
    }
    return d;
}

TEST(OutfitThemes, EveryColourIsRealAndEveryThemeLooksItsOwn) {
    const auto themes = ed::outfitThemes();
    ASSERT_GE(themes.size(), 6u);
    std::set<std::string_view> names;
    for (const ed::OutfitTheme& t : themes) {
        SCOPED_TRACE(std::string(t.name));
        EXPECT_TRUE(names.insert(t.name).second) << "names are unique";
        EXPECT_FALSE(t.label.empty());
        for (const Color* c : {&t.plate, &t.plate2, &t.trim, &t.ornament, &t.cloth})
            EXPECT_TRUE(realColour(*c)) << show(*c);
        // The trim and ornament read against the plate.
        EXPECT_NE(t.trim, t.plate);
        EXPECT_NE(t.ornament, t.plate);
        EXPECT_EQ(ed::findOutfitTheme(t.name), &t);
    }
    for (std::string_view wanted : {"steel", "gold", "crimson", "forest", "night", "ivory"})
        EXPECT_NE(ed::findOutfitTheme(wanted), nullptr) << wanted;
    EXPECT_EQ(ed::findOutfitTheme("plaid"), nullptr);
    // No two themes put the same three colours on the armour.
    for (size_t i = 0; i < themes.size(); ++i)
        for (size_t j = i + 1; j < themes.size(); ++j) {
            const ed::OutfitTheme &a = themes[i], &b = themes[j];
            EXPECT_FALSE(a.plate == b.plate && a.trim == b.trim && a.ornament == b.ornament)
                << a.name << " and " << b.name;
        }
}

TEST(OutfitThemes, AThemeRepaintsEveryArmourColourAndNothingElse) {
    const DesignSnapshot design = ownDesign();
    for (const ed::OutfitTheme& t : ed::outfitThemes()) {
        SCOPED_TRACE(std::string(t.name));
        const DesignSnapshot themed = ed::applyTheme(design, t);
        // Every armour slot, an empty part's too, wears the theme by role.
        for (int code = 1; code <= 14; ++code) {
            const ArmorSlot& s = themed.armor[size_t(code)];
            EXPECT_EQ(s.Color1, ed::wearsSecondShade(code) ? t.plate2 : t.plate) << "slot " << code;
            EXPECT_EQ(s.Color2, t.trim) << "slot " << code;
            EXPECT_EQ(s.Color3, t.ornament) << "slot " << code;
        }
        EXPECT_EQ(themed.layers[0].color, t.cloth);
        EXPECT_EQ(themed.layers[1].color, t.cloth);
        // With the armour and garment colours put back, it is the design as it was:
        // parts, sizes, positions, angles, mirroring, hair, face and jewels.
        DesignSnapshot back = themed;
        for (int code = 1; code <= 14; ++code)
            for (int k = 1; k <= 3; ++k) back.armor[size_t(code)].color(k) = design.armor[size_t(code)].color(k);
        for (int l : {0, 1}) back.layers[size_t(l)].color = design.layers[size_t(l)].color;
        EXPECT_EQ(back, design);
    }
    // The second shade sits on the joints and the waist only.
    for (int code = 1; code <= 14; ++code)
        EXPECT_EQ(ed::wearsSecondShade(code), code == 2 || code == 3 || code == 4 || code == 7 || code == 8)
            << "slot " << code;
}

class ThemeScene : public MainSceneTest {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        m_mainPanels.push_back(ed::addHistoryButtons);
        m_mainPanels.push_back(ed::addThemePanel);
    }
    static DesignSnapshot wearing(const DesignSnapshot& d, std::string_view theme) {
        return ed::applyTheme(d, *ed::findOutfitTheme(theme));
    }
};

TEST_F(ThemeScene, EachTapIsOneUndoStepAndTheFigureShowsIt) {
    openMain();
    util_ItemInfo::restore(ownDesign());
    util_ItemInfo::armor(ItemType::body1).Color1 = Color::rgb255(1, 2, 3); // a change not yet recorded
    const DesignSnapshot before = util_ItemInfo::snapshot();
    tap("onTheme");
    ASSERT_TRUE(shown("obj_themePanel"));
    tap("theme_steel");
    tap("theme_gold");
    EXPECT_EQ(util_ItemInfo::snapshot(), wearing(before, "gold"));
    EXPECT_TRUE(shown("obj_themePanel")) << "the panel stays open to try another";
    // The figure's chest plate is tinted in the theme's plate colour.
    auto* chest = figure().findAs<ui::ImageView>("body1/img1");
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(brastel::fromRgba(chest->tint()), ed::findOutfitTheme("gold")->plate);
    // Undo steps back one theme at a time, to the pending change kept as its own step.
    tap("onUndo");
    EXPECT_EQ(util_ItemInfo::snapshot(), wearing(before, "steel"));
    tap("onUndo");
    EXPECT_EQ(util_ItemInfo::snapshot(), before);
    tap("onRedo");
    tap("onRedo");
    EXPECT_EQ(util_ItemInfo::snapshot(), wearing(before, "gold"));
    // The theme already worn changes nothing and adds no step.
    const size_t steps = ed::DesignHistory::instance().undoCount();
    tap("theme_gold");
    EXPECT_EQ(ed::DesignHistory::instance().undoCount(), steps);
}

TEST_F(ThemeScene, EscapeOrDoneClosesThePanelAndItTakesTheBackgroundPanelsPlace) {
    m_mainPanels.push_back(ed::addBackgroundPanel);
    openMain();
    tap("onTheme");
    EXPECT_TRUE(main().key(*ui::KeyChord::parse("escape")));
    EXPECT_FALSE(shown("obj_themePanel"));
    tap("onTheme");
    tap("obj_themePanel/hidePanl");
    EXPECT_FALSE(shown("obj_themePanel"));
    // One panel over the editor at a time.
    tap("onBackcolor");
    tap("onTheme");
    EXPECT_FALSE(shown("obj_backColorPanel"));
    EXPECT_TRUE(ui::checkTappable(scene().root(), *view("theme_night")).reachable());
}

TEST_F(ThemeScene, TheTutorialKeepsTheButtonOutOfReach) {
    m_mainPanels.push_back(ed::addTutorialPanel);
    openMain();
    ASSERT_TRUE(shown("obj_ttrPanel"));
    const ui::TapCheck check = ui::checkTappable(scene().root(), *view("onTheme"));
    EXPECT_EQ(check.reach, ui::TapCheck::Reach::Covered) << check.whyNot();
    EXPECT_TRUE(ui::isInside(check.coveredBy, view("obj_ttrPanel"))) << check.whyNot();
}

// The world y of a view's top and bottom edges (y up).
float top(const ui::View& v) {
    const ui::Rect r = v.localRect();
    return std::max(v.localToWorld({r.x, r.y}).y, v.localToWorld({r.x, r.y + r.h}).y);
}
float bottom(const ui::View& v) {
    const ui::Rect r = v.localRect();
    return std::min(v.localToWorld({r.x, r.y}).y, v.localToWorld({r.x, r.y + r.h}).y);
}

// The columns' rows stay level and clear of each other, of the screen's top
// and of the part editor (above it, or beside it on a desktop layout),
// however many buttons the panels add.
TEST_F(ThemeScene, ACrowdedMenuColumnStillFitsOnTheScreenClearOfTheEditor) {
    for (int extra = 0; extra < 3; ++extra)
        m_mainPanels.push_back([extra](go_Main& c, brastel::Scene&) {
            c.addMenuButton(go_Main::MenuColumn::Left, ("onExtra" + std::to_string(extra)).c_str(), "ui/help",
                            "extra", [] {});
        });
    openMain();
    for (ui::IntSize screen : {ui::IntSize{360, 640}, ui::IntSize{540, 1170}, ui::IntSize{1200, 800}}) {
        m_director->screenResized(screen);
        SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
        // Above the editor under the figure, or (desktop layout, the editor
        // a column beside the figure) anywhere down to the screen's bottom.
        const bool desktop = main().desktop();
        EXPECT_EQ(desktop, screen.w > screen.h);
        const float screenTop = scene().visibleCanvas().y / 2;
        const float editorTop = desktop ? -screenTop : top(*view("obj_selectPanel/m_area"));
        for (const char* column : {"m_menuLeft", "m_menuRight"}) {
            float above = screenTop;
            for (const auto& child : view(column)->children()) {
                auto* b = dynamic_cast<ui::ButtonView*>(child.get());
                if (!b || b->name() == "m_soundONBtn") continue; // takes turns with m_soundOffBtn
                EXPECT_LE(top(*b), above) << b->name();
                EXPECT_GT(bottom(*b), editorTop) << b->name();
                above = bottom(*b);
            }
        }
        EXPECT_FLOAT_EQ(view("onTheme")->position().y, view("onRedo")->position().y) << "rows stay level";
    }
}

} // namespace
