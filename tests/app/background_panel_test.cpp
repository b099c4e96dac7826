// The background panel through the headless app: a pattern and two colours
// behind the figure, the transparent choice with its backdrop, colours kept
// across it, and a new main scene that starts opaque.
#include <string>

#include "app_fixture.h"
#include "core/color_rgba.h"
#include "core/ui_sprites.h"
#include "editor/back_color_panel.h"
#include "editor/go_main.h"
#include "editor/select_back_ptn_btn.h"
#include "platform/ui/image_view.h"
#include "platform/ui/tap_check.h"

namespace brastel::testing {
namespace {

// Drives the main scene's background controls by scripted taps and picks, then checks the
// resulting views and the controller's transparent state. Every test starts with openMain, since
// the helpers read the current scene and its views afresh at each call. A pattern tap sets the
// sprite of m_backImg2, while the two pickers tint m_backImg and m_backImg2 separately. Choosing
// 110000 hides both layers and shows m_toumeiImg instead, without losing either tint.
class BackgroundPanel : public HeadlessApp {
protected:
    // Passes the start screen and closes the login bonus panel, so that later taps find the main
    // scene's own controls.
    void openMain() {
        launch();
        run({"wait 0.3", "tap onStart", "wait 0.3", "tap obj_loginBonusPanel/hidePanl"});
    }
    // Looked up on each call because a scene change replaces the controller; a reference held
    // across one would dangle.
    go_Main& main() const { return *shell->scene()->controllerAs<go_Main>(); }
    obj_backColorPanel& panel() const { return *main().m_obj_backColorPanel; }
    // False for a missing view as well as a hidden one, so a mistyped name would satisfy
    // EXPECT_FALSE; the tests also expect the same names shown elsewhere.
    bool shown(const char* name) const {
        ui::View* v = view(name);
        return v && v->shownInHierarchy();
    }
    // Null when the view is missing or isn't an image; callers dereference the result directly.
    ui::ImageView* image(const char* name) const { return dynamic_cast<ui::ImageView*>(view(name)); }
};

TEST_F(BackgroundPanel, LayersLieBehindTheFigureAndStartOpaque) {
    openMain();
    EXPECT_FALSE(main().isToumei());
    EXPECT_TRUE(shown("m_backImg"));
    EXPECT_TRUE(shown("m_backImg2"));
    EXPECT_FALSE(shown("m_toumeiImg"));
    EXPECT_FALSE(shown("obj_backColorPanel"));
    // Drawn first: everything else, the figure included, lies over them.
    EXPECT_EQ(view("m_backdrop")->siblingIndex(), 0u);
    EXPECT_LT(view("m_backdrop")->siblingIndex(), view("m_figureStage")->siblingIndex());
    // The panel sits above the part selection but below the message panel, so messages stay on top
    // of it.
    EXPECT_GT(view("obj_backColorPanel")->siblingIndex(), view("obj_selectPanel")->siblingIndex());
    EXPECT_LT(view("obj_backColorPanel")->siblingIndex(), view("obj_msgPanel")->siblingIndex());
}

TEST_F(BackgroundPanel, EveryPatternHasAButtonAfterTheTransparentOne) {
    openMain();
    run({"tap onBackcolor", "expect-shown obj_backColorPanel"});
    const auto& buttons = panel().buttons();
    // Fatal on a mismatch, because front() and the loop below rely on this count; the extra one is
    // the transparent button.
    ASSERT_EQ(buttons.size(), size_t(ui_sprites::kBackPatternCount) + 1);
    EXPECT_EQ(buttons.front()->itemID(), 110000);
    for (size_t i = 1; i < buttons.size(); ++i) {
        // Index 0 is the transparent button, so patterns are shifted by one: button 3 carries
        // kFirstBackPattern + 2.
        const int32_t id = ui_sprites::kFirstBackPattern + int32_t(i) - 1;
        EXPECT_EQ(buttons[i]->itemID(), id);
        EXPECT_EQ(buttons[i]->name(), "ptn_" + std::to_string(id));
        const ui::TapCheck reach = ui::checkTappable(shell->scene()->root(), *buttons[i]);
        EXPECT_TRUE(reach.reachable()) << id << " " << reach.whyNot();
    }
    run({"tap hidePanel", "expect-hidden obj_backColorPanel"});
}

TEST_F(BackgroundPanel, PatternAndTwoColours) {
    openMain();
    run({"tap onBackcolor", "tap ptn_110005", "pick-color m_backColorPicker 20 40 110",
         "pick-color m_backColorPicker2 240 200 90"});
    EXPECT_EQ(image("m_backImg2")->spritePath(), "back/110005");
    EXPECT_EQ(image("m_backImg")->tint(), toRgba(Color::rgb255(20, 40, 110)));
    EXPECT_EQ(image("m_backImg2")->tint(), toRgba(Color::rgb255(240, 200, 90)));
    EXPECT_TRUE(shown("m_backImg"));
    EXPECT_TRUE(shown("m_backImg2"));
    EXPECT_FALSE(main().isToumei());
    EXPECT_TRUE(dynamic_cast<pref_selectBackPtnBtn*>(view("ptn_110005"))->chosen());
    EXPECT_FALSE(dynamic_cast<pref_selectBackPtnBtn*>(view("ptn_110001"))->chosen());
}

TEST_F(BackgroundPanel, TransparentShowsTheBackdropAndKeepsTheColours) {
    openMain();
    run({"tap onBackcolor", "tap ptn_110003", "pick-color m_backColorPicker 10 90 30", "tap ptn_110000"});
    EXPECT_TRUE(main().isToumei());
    // The panel keeps its own flag, which must agree with the main scene's.
    EXPECT_TRUE(panel().m_istoumei);
    EXPECT_FALSE(shown("m_backImg"));
    EXPECT_FALSE(shown("m_backImg2"));
    EXPECT_TRUE(shown("m_toumeiImg"));
    EXPECT_EQ(image("m_toumeiImg")->spritePath(), "ui/checker");
    // A colour picked meanwhile goes to the hidden layer.
    run({"pick-color m_backColorPicker2 250 250 250"});
    EXPECT_FALSE(shown("m_backImg2"));
    run({"tap ptn_110007"});
    EXPECT_FALSE(main().isToumei());
    EXPECT_FALSE(shown("m_toumeiImg"));
    EXPECT_TRUE(shown("m_backImg"));
    // Green was picked before the transparent choice and near-white during it; both must reappear
    // once a pattern is tapped.
    EXPECT_EQ(image("m_backImg")->tint(), toRgba(Color::rgb255(10, 90, 30)));
    EXPECT_EQ(image("m_backImg2")->tint(), toRgba(Color::rgb255(250, 250, 250)));
    EXPECT_EQ(image("m_backImg2")->spritePath(), "back/110007");
}

// A design loaded from the browser (opened from the menu beside the panel)
// enters preview: the panel goes with the editor, the background stays.
TEST_F(BackgroundPanel, PreviewClosesThePanelAndKeepsTheBackground) {
    openMain();
    run({"tap onBackcolor", "tap ptn_110009"});
    main().onPREVIEWBtn2();
    run({"expect-hidden obj_backColorPanel", "expect-shown m_swBackWord2"});
    EXPECT_EQ(image("m_backImg2")->spritePath(), "back/110009");
}

// The choice lasts as long as the main scene: a new one starts opaque.
TEST_F(BackgroundPanel, ANewMainSceneStartsOpaque) {
    openMain();
    // A copy of the starting tint, still valid after the scene that owned the image is gone.
    const ui::Rgba first = image("m_backImg")->tint();
    // Leaves a red, transparent background behind, then goes to another scene and back, so
    // anything carried over would show below.
    run({"tap onBackcolor", "pick-color m_backColorPicker 200 0 0", "tap ptn_110000", "tap hidePanel",
         "tap m_bodyColBtn", "wait 0.2", "tap onBackBtn", "wait 0.2", "expect-scene S_Main"});
    EXPECT_FALSE(main().isToumei());
    EXPECT_TRUE(shown("m_backImg"));
    EXPECT_FALSE(shown("m_toumeiImg"));
    EXPECT_EQ(image("m_backImg")->tint(), first);
}

} // namespace
} // namespace brastel::testing
