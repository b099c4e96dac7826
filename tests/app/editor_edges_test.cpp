// The editor as a user meets it, through the headless app: jewels under the
// menu, loads refreshing the editor, the jewel controls following the
// selection, preview's pan and zoom, where new jewels land, readable words at
// the smallest window, held step buttons, tooltips and the save note.
#include <cmath>
#include <string>

#include "app/app_options.h"
#include "app_fixture.h"
#include "core/color_rgba.h"
#include "editor/go_main.h"
#include "editor/select_panel.h"
#include "figure/armor_panel.h"
#include "figure/jewel_item_panel.h"
#include "figure/jewel_rules.h"
#include "platform/ui/button_view.h"
#include "platform/ui/color_picker.h"
#include "platform/ui/tap_check.h"
#include "platform/ui/text_view.h"
#include "storage/design_record.h"

namespace brastel::testing {
namespace {

class EditorEdges : public HeadlessApp {
protected:
    void openMain(ui::IntSize size = {540, 960}) {
        launch(size);
        run({"wait 0.3", "tap onStart", "wait 0.3"});
        dismissLoginBonus();
    }
    go_Main& main() const { return *shell->scene()->controllerAs<go_Main>(); }
    obj_selectPanel& editor() const { return *main().m_obj_selectPanel; }
    bool shown(const char* name) const {
        ui::View* v = view(name);
        return v && v->shownInHierarchy();
    }
    void walkTo(int32_t code) {
        while (editor().m_selectMode != code) run({"tap m_nextBtn"});
    }
    ui::Vec2 centre(const char* name) const { return ui::checkTappable(shell->scene()->root(), *view(name)).centre; }
    ui::Vec2 pixel(ui::Vec2 canvas) const { return shell->canvasToPixel(canvas); }
    ui::View* hitAt(ui::Vec2 canvas) const { return ui::hitTest(shell->scene()->root(), canvas); }
    std::string jewel(int32_t id) const { return "jewel_" + std::to_string(id); }
    static void expectSameColour(ui::Rgba a, ui::Rgba b) {
        EXPECT_NEAR(a.r, b.r, 0.01f);
        EXPECT_NEAR(a.g, b.g, 0.01f);
        EXPECT_NEAR(a.b, b.b, 0.01f);
    }
};

// A jewel dragged under a menu button sat behind it: taps opened the button's
// panel and drags did nothing, so nothing could reach the jewel again.
TEST_F(EditorEdges, AJewelUnderAMenuButtonStillTakesTheTapAndTheDrag) {
    openMain();
    walkTo(ItemType::jewel);
    const int32_t id = obj_armorPanel::m_addItemID;
    run({"tap item_100000"});
    const ui::Vec2 from = pixel(centre(jewel(id).c_str()));
    const ui::Vec2 to = pixel(centre("m_saveBtn"));
    run({("drag " + jewel(id) + " " + std::to_string(to.x - from.x) + " " + std::to_string(to.y - from.y)).c_str()});
    ASSERT_EQ(util_ItemInfo::g_listJewel.size(), 1u);
    // Now under the save button; the menu gives way to it.
    EXPECT_EQ(hitAt(centre("m_saveBtn"))->name(), jewel(id));
    const std::string tapThere = "tap-at " + std::to_string(to.x) + " " + std::to_string(to.y);
    run({tapThere.c_str()});
    EXPECT_FALSE(shown("m_saveKakuninPanel"));
    EXPECT_EQ(main().m_obj_armorPanel->selectedJewel()->m_structJewel.itemAddID, id);
    // And it comes back out with a drag from there.
    run({("drag " + jewel(id) + " 0 200").c_str()});
    EXPECT_NE(hitAt(centre("m_saveBtn"))->name(), jewel(id));
    // Where no jewel lies, the menu works as before.
    run({"tap m_saveBtn", "expect-shown m_saveKakuninPanel"});
}

// Loading a design left the strip marking the old part and the old number
// of colour buttons until the user walked away and back.
TEST_F(EditorEdges, EveryLoadRefreshesTheShownSlot) {
    openMain();
    walkTo(1);
    run({"tap item_10002"}); // a three-colour chest plate
    const saveItemInfo threeColours = recordFromLiveDesign();
    const int32_t none = editor().cells().front()->m_itemID;
    run({("tap item_" + std::to_string(none)).c_str(), "expect-hidden m_colorBtn2"});
    // Every load path (saved, shared, design file, picture) ends in showPanel2.
    main().m_obj_armorPanel->showPanel2(threeColours);
    run({"wait 0.1", "expect-shown m_colorBtn2", "expect-shown m_colorBtn3"});
    for (pref_selectItemPanel* c : editor().cells())
        EXPECT_EQ(c->m_wakuImg->isVisible(), c->m_itemID == 10002) << "cell " << c->m_itemID;
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(fromRgba(editor().m_img_colorBtn[k - 1]->tint()), util_ItemInfo::armor(1).color(k)) << "button " << k;
}

// A dialog stayed open however the user tapped beside it; a tap on its dim
// backdrop now answers as Cancel does, and a tap on its card does nothing.
TEST_F(EditorEdges, ATapBesideADialogCancelsIt) {
    openMain();
    run({"tap m_saveBtn", "expect-shown doSave"});
    const ui::Vec2 corner{-500, 900}; // over the menu, behind the dim backdrop
    ASSERT_EQ(hitAt(corner)->name(), "m_dimCancel");
    auto tapAt = [this](ui::Vec2 canvas) {
        const ui::Vec2 p = pixel(canvas);
        const std::string line = "tap-at " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
        run({line.c_str()});
    };
    tapAt({0, 60}); // on the card, clear of its buttons
    run({"expect-shown doSave"});
    tapAt(corner);
    run({"expect-hidden doSave"});
    EXPECT_TRUE(util_SaveData::g_saveItemInfoArr.empty());
}

// The jewel buttons stayed up after a redraw had dropped the selection, and
// did nothing.
TEST_F(EditorEdges, JewelButtonsGoWithTheSelection) {
    openMain();
    walkTo(ItemType::jewel);
    run({"tap item_100000", "expect-shown m_moveBtnPanel"});
    // A redraw (a colour of another slot) drops the selection.
    run({"tap m_backBtn", "tap m_backBtn"});
    run({("tap " + jewel(obj_armorPanel::m_addItemID - 1)).c_str(), "expect-shown m_moveBtnPanel"});
    run({"pick-color m_colorPicker 200 30 30", "expect-hidden m_moveBtnPanel"});
    EXPECT_EQ(main().m_obj_armorPanel->selectedJewel(), nullptr);
    // "item full": nothing new is selected, so the buttons go too.
    walkTo(ItemType::jewel);
    while (util_ItemInfo::g_listJewel.size() < size_t(util_ItemInfo::MAXItemCnt)) run({"tap item_100000"});
    run({"expect-shown m_moveBtnPanel", "tap item_100000", "expect-text obj_msgPanel \"item full\"",
         "expect-hidden m_moveBtnPanel", "tap obj_msgPanel/hidePanl"});
}

// Dragging in preview moved jewels when the user meant to look around.
TEST_F(EditorEdges, PreviewPansAndZoomsAndLeavesJewelsAlone) {
    openMain();
    walkTo(ItemType::jewel);
    const int32_t id = obj_armorPanel::m_addItemID;
    run({"tap item_100000", "tap m_previewBtn", "tap m_swBack"});
    const Vec2 jewelBefore = util_ItemInfo::g_listJewel[0].pos;
    const ui::Vec3 before = main().m_armorPanelRect->position();
    run({"drag m_previewPad 60 -40"});
    EXPECT_EQ(util_ItemInfo::g_listJewel[0].pos, jewelBefore);
    const ui::Vec3 after = main().m_armorPanelRect->position();
    EXPECT_GT(after.x, before.x);
    EXPECT_GT(after.y, before.y); // screen pixels run down, the canvas up
    EXPECT_FALSE(ui::checkTappable(shell->scene()->root(), *view(jewel(id).c_str())).reachable());
    // The wheel zooms a step a notch, within the preview limits.
    const float scale = main().m_nowSacle;
    run({"wheel m_previewPad 1"});
    EXPECT_GT(main().m_nowSacle, scale);
    run({"wheel m_previewPad 100"});
    EXPECT_LE(main().m_nowSacle, go_Main::MAXScale + 0.15f);
    run({"wheel m_previewPad -200"});
    EXPECT_GE(main().m_nowSacle, go_Main::MINScale - 0.15f);
    // A pan goes only so far, and back in the editor the figure is home again.
    run({"drag m_previewPad 5000 5000"});
    EXPECT_LE(std::fabs(main().m_armorPanelRect->position().x), go_Main::kPanLimitX);
    run({"tap m_backPREVIEWBtn", "expect-hidden m_previewPad"});
    EXPECT_EQ(main().m_armorPanelRect->position().x, 0);
    EXPECT_EQ(main().m_armorPanelRect->position().y, 500);
}

// Sixty new jewels landed on one point, navy on a black garment.
TEST_F(EditorEdges, NewJewelsSpreadOutAndReadOnTheGarment) {
    openMain();
    walkTo(ItemType::jewel);
    run({"tap item_100000", "tap item_100000", "tap item_100000"});
    ASSERT_EQ(util_ItemInfo::g_listJewel.size(), 3u);
    EXPECT_EQ(util_ItemInfo::g_listJewel[0].pos, (Vec2{0, 0}));
    EXPECT_NE(util_ItemInfo::g_listJewel[1].pos, util_ItemInfo::g_listJewel[0].pos);
    EXPECT_NE(util_ItemInfo::g_listJewel[2].pos, util_ItemInfo::g_listJewel[1].pos);
    const Color under = main().m_obj_armorPanel->colourUnderNewJewel();
    for (const structJewel& e : util_ItemInfo::g_listJewel)
        EXPECT_GT(std::fabs(jewel::luminance(e.itemColor1) - jewel::luminance(under)), 0.25f);
    // A colour the user picks is kept, readable or not.
    run({"pick-color m_colorPicker 12 12 12", "tap item_100000"});
    EXPECT_EQ(util_ItemInfo::g_listJewel.back().itemColor1, fromRgba(ui::Rgba{12 / 255.0f, 12 / 255.0f, 12 / 255.0f, 1}));
}

// Every word drawn at least 11 px high on the smallest window and on a wide
// one, in the editor, the jewel slot and preview.
TEST_F(EditorEdges, WordsStayReadableAtEveryAllowedSize) {
    for (const ui::IntSize size : {AppOptions::kMinSize, ui::IntSize{1200, 800}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        openMain(size);
        const float canvasScale =
            std::min(float(size.w) / ui::kReferenceCanvas.x, float(size.h) / ui::kReferenceCanvas.y);
        auto check = [&](const char* where) {
            shell->scene()->root().forEach([&](ui::View& v) {
                auto* t = dynamic_cast<ui::TextView*>(&v);
                if (!t || t->text().empty() || !t->shownInHierarchy()) return;
                const float px = t->fontSize() * std::sqrt(std::fabs(t->worldTransform().determinant())) * canvasScale;
                EXPECT_GE(px, 11.0f) << where << ": " << t->name() << " \"" << t->text() << "\"";
            });
        };
        check("editor");
        walkTo(ItemType::jewel);
        run({"tap item_100000"});
        check("jewel slot");
        run({"tap m_previewBtn", "tap m_swBack"});
        check("preview");
        TearDown();
        SetUp();
    }
}

TEST_F(EditorEdges, TheWindowHasAMinimumSize) {
    const ParsedOptions small = parseOptions({"--headless", "--size", "150x200"});
    EXPECT_NE(small.error.find("smallest window is 360x640"), std::string::npos) << small.error;
    EXPECT_TRUE(parseOptions({"--headless", "--size", "360x640"}).error.empty());
}

// Step buttons took one press per tap only.
TEST_F(EditorEdges, HeldStepButtonsRepeatWithinTheirLimits) {
    openMain();
    walkTo(1);
    run({"tap item_10002"});
    const float start = util_ItemInfo::armor(1).ScaleW;
    run({"hold m_zoomBtnW 0.2"}); // shorter than the delay: one press
    const float one = util_ItemInfo::armor(1).ScaleW;
    EXPECT_GT(one, start);
    const float step = one - start;
    // Held 1 s: the first repeat at 0.4 s, then 12 a second.
    run({"hold m_zoomBtnW 1"});
    const int presses = int(std::lround((util_ItemInfo::armor(1).ScaleW - one) / step));
    EXPECT_EQ(presses, 1 + int((1.0 - ui::ButtonView::kRepeatDelay) * ui::ButtonView::kRepeatRate));
    // Held far past the limit, each repeat meets it as a tap would.
    run({"hold m_zoomBtnW 20"});
    EXPECT_LE(util_ItemInfo::armor(1).ScaleW, obj_selectPanel::SCALE_MAX + step);
    const float top = util_ItemInfo::armor(1).ScaleW;
    run({"tap m_zoomBtnW"});
    EXPECT_EQ(util_ItemInfo::armor(1).ScaleW, top);
}

TEST_F(EditorEdges, IconButtonsExplainThemselves) {
    openMain();
    walkTo(ItemType::jewel);
    run({"tap item_100000"});
    for (const char* name : {"jw_zoomBtn", "jw_pannBtn", "jw_lRoBtn", "jw_rRoBtn", "jw_leftBtn", "jw_upBtn",
                             "jw_downBtn", "jw_rightBtn", "jw_delBtn"}) {
        auto* b = dynamic_cast<ui::ButtonView*>(view(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_FALSE(b->tooltip().empty()) << name;
    }
    auto tip = [&](const char* name) { return dynamic_cast<ui::ButtonView*>(view(name))->tooltip(); };
    EXPECT_EQ(tip("jw_lRoBtn"), "turn left");
    EXPECT_EQ(tip("jw_rRoBtn"), "turn right");
    EXPECT_EQ(tip("m_ro1Btn"), "turn left");
    EXPECT_EQ(tip("m_ro2Btn"), "turn right");
    // The mouse resting on a button shows its tip; moving off hides it.
    auto* zoom = dynamic_cast<ui::ButtonView*>(view("jw_zoomBtn"));
    shell->director().input().hover(centre("jw_zoomBtn"));
    EXPECT_TRUE(zoom->tooltipShown());
    shell->director().input().hover(std::nullopt);
    EXPECT_FALSE(zoom->tooltipShown());
    // A touch screen has no hover: a finger resting on the button shows the
    // tip while it rests, and lifting it hides the tip again.
    ui::InputRouter& input = shell->director().input();
    input.pointerDown(1, centre("jw_zoomBtn"));
    driver->frames(30);
    EXPECT_TRUE(zoom->tooltipShown()) << "a finger held half a second";
    input.pointerUp(1, centre("jw_zoomBtn"));
    EXPECT_FALSE(zoom->tooltipShown());
    // The corner button that brings preview's controls back shows an eye.
    run({"tap m_previewBtn", "tap m_swBack", "tap m_hideBtn"});
    EXPECT_EQ(dynamic_cast<ui::ButtonView*>(view("m_hideBtn2"))->icon()->spritePath(), "ui/show");
}

TEST_F(EditorEdges, ASaveSaysSoAndThePickerStartsFromTheChosenButton) {
    openMain();
    run({"tap m_saveBtn", "tap doSave", "expect-shown m_savedNote", "expect-text m_savedNoteText \"Saved\""});
    run({"wait 2", "expect-hidden m_savedNote"});
    walkTo(1);
    run({"tap item_10002", "tap m_colorBtn2"});
    expectSameColour(editor().colorPicker()->color(), editor().m_img_colorBtn[1]->tint());
    run({"tap m_colorBtn3"});
    expectSameColour(editor().colorPicker()->color(), editor().m_img_colorBtn[2]->tint());
}

} // namespace
} // namespace brastel::testing
