// The part editor inside the main scene: walking the slots, picking, the
// colour buttons and picker, the step buttons and the jewel slot.
#include <gtest/gtest.h>

#include "core/item_sort.h"
#include "figure/jewel_item_panel.h"
#include "scene_fixture.h"
#include "shared/select_item_panel.h"

namespace {

namespace ui = brastel::ui;
using brastel::toRgba;

using PartEditorScene = MainSceneTest;

// The figure views of a slot, as the panel names them.
std::string slotView(int code) {
    // Armour and garment layers keep their names in separate tables. The jewel slot has no single
    // view, and the walk below does not ask for one.
    if (ItemType::isArmor(code)) return util_ItemInfo::armorName(code);
    return util_ItemInfo::layerName(code);
}

// Cells are named after their part's id, so the cell to check is looked up from what layer 200
// holds at the start rather than by its place in the strip.
TEST_F(PartEditorScene, StartsOnTheFirstSlotWithItsPartMarked) {
    openMain();
    EXPECT_EQ(editor().m_selectMode, 200);
    EXPECT_FALSE(shown("m_backBtn"));
    EXPECT_TRUE(shown("m_nextBtn"));
    const int32_t id = util_ItemInfo::layer(200).ImgID;
    auto* cell = scene().root().findAs<pref_selectItemPanel>("item_" + std::to_string(id));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->m_wakuImg->isVisible());
    EXPECT_EQ(cell->m_itemImg->spritePath(), "body/INN1Sq/" + std::to_string(id));
}

// Walks every slot forwards, picking the second part of each table, then
// walks back and finds every pick still in place.
TEST_F(PartEditorScene, WalkEverySlotPickInEachAndWalkBack) {
    openMain();
    std::map<int, int32_t> picked;
    for (size_t i = 0; i < brastel::editor::kSlotWalk.size(); ++i) {
        const int code = brastel::editor::kSlotWalk[i];
        SCOPED_TRACE("slot " + std::to_string(code));
        // Everything below relies on the editor and the walk table being on the same slot, so the
        // test stops at the first mismatch.
        ASSERT_EQ(editor().m_selectMode, code);
        const auto table = util_ItemSort::tableFor(code);
        const auto cells = editor().cells();
        // The strip is rebuilt per slot from that slot's table. The constraint count has to follow
        // it with the spacer included: 12 parts need 13.
        ASSERT_EQ(cells.size(), table.size());
        EXPECT_EQ(editor().strip()->constraintCount(), int(table.size()) + 1);
        EXPECT_EQ(editor().strip()->childCount(), table.size() + 1) << "cells and the spacer";

        // The group decides which step buttons a slot gets. Centre slots have up and the separate
        // height zoom, paired slots have up, turning and sideways moves, and a slot in neither
        // group shows none of these four.
        const auto group = brastel::editor::controlsGroupOf(code);
        EXPECT_EQ(shown("m_backBtn"), code != 200);
        EXPECT_EQ(shown("m_nextBtn"), code != 100);
        EXPECT_EQ(shown("m_previewBtn"), code == 100);
        EXPECT_EQ(shown("m_upBtn"), group == brastel::editor::ControlsGroup::Centre ||
                                        group == brastel::editor::ControlsGroup::Paired);
        EXPECT_EQ(shown("m_zoomBtnH"), group == brastel::editor::ControlsGroup::Centre);
        EXPECT_EQ(shown("m_lRoBtn"), group == brastel::editor::ControlsGroup::Paired);
        EXPECT_EQ(shown("m_leftBtn"), group == brastel::editor::ControlsGroup::Paired);

        pref_selectItemPanel* cell = cells[1];
        cell->onBtnPush();
        // One frame runs between the pick and the checks on the figure.
        runFor(1.0 / 60);
        picked[code] = cell->m_itemID;
        if (ItemType::isArmor(code)) {
            const ArmorSlot& s = util_ItemInfo::armor(code);
            EXPECT_EQ(s.ID, table[1].itemID);
            EXPECT_EQ(s.colorType, table[1].ctype);
            const std::string base = "m_armorPanel/" + slotView(code) + "/";
            auto* img1 = scene().root().findAs<ui::ImageView>(base + "img1");
            EXPECT_EQ(img1->spritePath(), util_ItemSort::armorPartPath(code, s.ID, 1));
            EXPECT_EQ(img1->tint(), toRgba(s.Color1));
            // The colour type is the number of tinted images: a type 2 part shows img1 and img2
            // with the second colour button, and hides img3 and the third.
            EXPECT_EQ(shown(base + "img2"), s.colorType > 1);
            EXPECT_EQ(shown(base + "img3"), s.colorType > 2);
            EXPECT_EQ(shown("m_colorBtn2"), s.colorType > 1);
            EXPECT_EQ(shown("m_colorBtn3"), s.colorType > 2);
            // The expected place goes through the panel's own transform, so the figure's editing
            // offset and scale cancel out. Centre slots are drawn at x 0 whatever their stored X
            // says; the others use it.
            const ui::Vec2 w = view("m_armorPanel/" + slotView(code))->worldPosition();
            const ui::Vec2 expected = view("m_armorPanel")->localToWorld({ItemType::isCentre(code) ? 0 : s.X, s.Y});
            EXPECT_NEAR(w.x, expected.x, 1e-3);
            EXPECT_NEAR(w.y, expected.y, 1e-3);
        } else if (ItemType::isLayer(code)) {
            EXPECT_EQ(util_ItemInfo::layer(code).ImgID, table[1].itemID);
            auto* layer = scene().root().findAs<ui::ImageView>("m_armorPanel/" + slotView(code));
            EXPECT_EQ(layer->spritePath(), util_ItemSort::layerPath(code, table[1].itemID));
        } else {
            // Slot 100 comes last in the walk, and exactly one jewel here also shows that no
            // armour or garment pick added one. Unlike those picks, this one creates a new item,
            // selects it and opens its move controls.
            ASSERT_EQ(util_ItemInfo::g_listJewel.size(), 1u);
            EXPECT_EQ(util_ItemInfo::g_listJewel[0].itemID, table[1].itemID);
            EXPECT_EQ(util_ItemInfo::g_listJewel[0].scale, table[1].dScale);
            ASSERT_NE(figure().selectedJewel(), nullptr);
            EXPECT_TRUE(shown("m_moveBtnPanel"));
            EXPECT_FALSE(cell->m_wakuImg->isVisible()) << "a jewel pick marks no cell";
        }
        if (code != 100) tap("m_nextBtn");
    }
    // Starts from the last slot and steps to i - 1 each time, so it ends on the first slot without
    // the unsigned index going below zero.
    for (size_t i = brastel::editor::kSlotWalk.size() - 1; i > 0; --i) {
        tap("m_backBtn");
        const int code = brastel::editor::kSlotWalk[i - 1];
        SCOPED_TRACE("back to slot " + std::to_string(code));
        ASSERT_EQ(editor().m_selectMode, code);
        EXPECT_FALSE(shown("m_moveBtnPanel"));
        for (pref_selectItemPanel* c : editor().cells()) {
            // Checked on every cell, so the frame must be on the picked part and on no other.
            EXPECT_EQ(c->m_wakuImg->isVisible(), c->m_itemID == picked[code]) << "cell " << c->m_itemID;
        }
    }
    EXPECT_EQ(util_ItemInfo::g_listJewel.size(), 1u) << "walking never adds jewels";
}

// Slots 3 and 4 are a left and right pair that share one set of pictures; the right side is told
// apart only by a half turn about y.
TEST_F(PartEditorScene, RightHandCellsShowTheLeftPictureMirrored) {
    openMain();
    while (editor().m_selectMode != 3) tap("m_nextBtn");
    const auto left = editor().cells();
    std::vector<std::string> paths;
    // Paths are copied out before moving on, because the strip then holds the next slot's cells.
    for (auto* c : left) {
        paths.push_back(c->m_itemImg->spritePath());
        EXPECT_EQ(c->m_itemImg->rotation(), (ui::Vec3{}));
    }
    // One path is spelled out, since comparing the two sides alone would also pass if both were
    // wrong in the same way.
    EXPECT_EQ(left[1]->m_itemImg->spritePath(), "armor/shoulderSq/30000");
    tap("m_nextBtn");
    const auto right = editor().cells();
    ASSERT_EQ(right.size(), paths.size());
    for (size_t i = 0; i < right.size(); ++i) {
        EXPECT_EQ(right[i]->m_itemImg->spritePath(), paths[i]);
        EXPECT_EQ(right[i]->m_itemImg->rotation(), (ui::Vec3{0, 180, 0}));
    }
    EXPECT_EQ(right[0]->m_isBonusblock, 0) << "no catalogue part carries the bonus mark";
}

TEST_F(PartEditorScene, PickingTheSamePartKeepsSizesAnotherResetsThem) {
    openMain();
    while (editor().m_selectMode != 3) tap("m_nextBtn");
    editor().cells()[2]->onBtnPush();
    // The expected 1.10 fits five steps of 0.02 from 1.00.
    for (int i = 0; i < 5; ++i) tap("m_zoomBtn");
    tap("m_lRoBtn");
    // This has to be a copy: the slot is changed by the later picks and is compared with its state
    // at this moment.
    const ArmorSlot kept = util_ItemInfo::armor(3);
    EXPECT_NEAR(kept.Scale, 1.10f, 1e-4);
    editor().cells()[2]->onBtnPush();
    EXPECT_EQ(util_ItemInfo::armor(3), kept);
    const itemSortStr& other = util_ItemSort::tableFor(3)[4];
    editor().cells()[4]->onBtnPush();
    const ArmorSlot& now = util_ItemInfo::armor(3);
    EXPECT_EQ(now.ID, other.itemID);
    // A different part brings its own default size for both height and width. Angle, position and
    // colours belong to the slot and carry over, which is why the single turn of -5 is still
    // there.
    EXPECT_EQ(now.Scale, other.dScale);
    EXPECT_EQ(now.ScaleW, other.dScale);
    EXPECT_EQ(now.rotate, -5);
    EXPECT_EQ(now.X, kept.X);
    EXPECT_EQ(now.Color1, kept.Color1);
}

TEST_F(PartEditorScene, StepButtonsRedrawTheFigure) {
    openMain();
    while (editor().m_selectMode != 1) tap("m_nextBtn");
    // Placed just inside the limit so that two taps show both sides of it. The first is accepted
    // and lands on 2.51, the second finds the value past the limit and is refused.
    util_ItemInfo::armor(1).Scale = 2.49f;
    tap("m_zoomBtnH");
    EXPECT_NEAR(util_ItemInfo::armor(1).Scale, 2.51f, 1e-4);
    tap("m_zoomBtnH");
    EXPECT_NEAR(util_ItemInfo::armor(1).Scale, 2.51f, 1e-4);
    EXPECT_NEAR(view("m_armorPanel/body1")->scale().y, 2.51f, 1e-4);
    // The lower end works the same way: 0.05 steps down to 0.03 and stays there. ScaleW drives the
    // view's x scale and Scale its y, so each pair of buttons stretches one axis.
    util_ItemInfo::armor(1).ScaleW = 0.05f;
    tap("m_pannBtnW");
    tap("m_pannBtnW");
    EXPECT_NEAR(util_ItemInfo::armor(1).ScaleW, 0.03f, 1e-4);
    EXPECT_NEAR(view("m_armorPanel/body1")->scale().x, 0.03f, 1e-4);
    tap("m_upBtn");
    EXPECT_EQ(view("m_armorPanel/body1")->position().y, util_ItemInfo::armor(1).Y);

    while (editor().m_selectMode != 9) tap("m_nextBtn");
    // 72 turns of 5 degrees make a full circle, and the stored angle must come back as 0 rather
    // than 360.
    for (int i = 0; i < 72; ++i) tap("m_rLoBtn");
    EXPECT_EQ(util_ItemInfo::armor(9).rotate, 0);
    tap("m_lRoBtn");
    EXPECT_EQ(view("m_armorPanel/armL")->rotation(), (ui::Vec3{0, 0, -5}));
}

TEST_F(PartEditorScene, PickerIsConnectedAFifthOfASecondAfterStart) {
    // The scene is brought up by hand and no time is run, which leaves the picker in the state
    // before it is connected.
    m_director->request("S_Main");
    m_director->applyPending();
    ui::ColorPicker* picker = editor().colorPicker();
    const Color before = util_ItemInfo::layer(200).color;
    picker->pickAsUser({1, 0, 0, 1});
    EXPECT_EQ(util_ItemInfo::layer(200).color, before) << "not applied before the editor is connected";
    // Time has to pass for the connection to be made. After these 0.15 seconds the same kind of
    // pick reaches both the stored layer colour and the tint of its view.
    runFor(0.15);
    picker->pickAsUser({0, 1, 0, 1});
    EXPECT_EQ(util_ItemInfo::layer(200).color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(scene().root().findAs<ui::ImageView>("m_armorPanel/bodyInn1")->tint(), (ui::Rgba{0, 1, 0, 1}));
    // A colour set from code is not reported.
    picker->setColor({0, 0, 1, 1});
    EXPECT_EQ(util_ItemInfo::layer(200).color, (Color{0, 1, 0, 1}));
}

TEST_F(PartEditorScene, ColourButtonsChooseWhichColourThePickerWrites) {
    openMain();
    while (editor().m_selectMode != 1) tap("m_nextBtn");
    // Pick a three-colour chest plate.
    for (auto* c : editor().cells()) {
        // Only a part with three colours shows the third colour button. The first such cell is
        // enough, and if the table had none the assertion after the loop would stop the test.
        if (c->m_itemColortype == 3) {
            c->onBtnPush();
            break;
        }
    }
    runFor(1.0 / 60);
    ASSERT_TRUE(shown("m_colorBtn3"));
    // The first colour is the chosen one until another button is tapped, and the frame marks one
    // button at a time.
    EXPECT_TRUE(shown("m_colorBtnWaku1"));
    tap("m_colorBtn3");
    EXPECT_TRUE(shown("m_colorBtnWaku3"));
    EXPECT_FALSE(shown("m_colorBtnWaku1"));
    const Color c1 = util_ItemInfo::armor(1).Color1;
    // One pick has to arrive in three places: the slot's third colour, the swatch on the button
    // and the third image on the figure. The first colour must stay as it was.
    editor().colorPicker()->pickAsUser({0.5f, 0.25f, 1, 1});
    EXPECT_EQ(util_ItemInfo::armor(1).Color3, (Color{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(util_ItemInfo::armor(1).Color1, c1);
    EXPECT_EQ(scene().root().findAs<ui::ImageView>("m_img_colorBtn3")->tint(), (ui::Rgba{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(scene().root().findAs<ui::ImageView>("m_armorPanel/body1/img3")->tint(), (ui::Rgba{0.5f, 0.25f, 1, 1}));
}

// The target of the picker depends on the selection. With none it sets g_jewelColor1, which the
// next jewel takes over when it is added; once that jewel is selected, picks go to the jewel
// itself and its view.
TEST_F(PartEditorScene, JewelSlotPickerTintsTheSelectedJewelAndTheNextOne) {
    openMain();
    while (editor().m_selectMode != 100) tap("m_nextBtn");
    EXPECT_FALSE(shown("m_Indicatorcc"));
    editor().colorPicker()->pickAsUser({1, 0.5f, 0, 1});
    EXPECT_EQ(util_ItemInfo::g_jewelColor1, (Color{1, 0.5f, 0, 1})) << "with nothing selected: the next jewel's colour";
    editor().cells()[0]->onBtnPush();
    ASSERT_EQ(util_ItemInfo::g_listJewel.size(), 1u);
    EXPECT_EQ(util_ItemInfo::g_listJewel[0].itemColor1, (Color{1, 0.5f, 0, 1}));
    editor().colorPicker()->pickAsUser({0, 0, 1, 1});
    EXPECT_EQ(util_ItemInfo::g_listJewel[0].itemColor1, (Color{0, 0, 1, 1}));
    EXPECT_EQ(figure().selectedJewel()->m_itemImg->tint(), (ui::Rgba{0, 0, 1, 1}));
}

TEST_F(PartEditorScene, SixtyFirstJewelIsRefused) {
    openMain();
    while (editor().m_selectMode != 100) tap("m_nextBtn");
    // Each pick adds a jewel of its own, so sixty taps fill the list exactly to its limit without
    // a warning.
    for (int i = 0; i < 60; ++i) editor().cells()[size_t(i)]->onBtnPush();
    runFor(1.0 / 60);
    EXPECT_EQ(util_ItemInfo::g_listJewel.size(), 60u);
    EXPECT_EQ(message(), "");
    EXPECT_EQ(scene().root().findAs<ui::TextView>("m_cntText")->text(), "60 / 60");
    editor().cells()[70]->onBtnPush();
    EXPECT_EQ(util_ItemInfo::g_listJewel.size(), 60u);
    EXPECT_EQ(message(), "item full");
    // A refused pick still drops the selection, so the sixtieth jewel is no longer selected
    // although it stays in the list.
    EXPECT_EQ(figure().selectedJewel(), nullptr);
    EXPECT_EQ(scene().root().findAs<ui::TextView>("m_cntText")->text(), "60 / 60");
}

TEST_F(PartEditorScene, JewelKeepsItsAngleWhenEditedFromAnotherSlot) {
    openMain();
    while (editor().m_selectMode != 100) tap("m_nextBtn");
    editor().cells()[0]->onBtnPush();
    // Six turns of 5 degrees give the 30 checked at the end.
    for (int i = 0; i < 6; ++i) tap("m_moveBtnPanel/jw_rRoBtn");
    while (editor().m_selectMode != 3) tap("m_backBtn");
    EXPECT_FALSE(shown("m_moveBtnPanel"));
    editor().cells()[3]->onBtnPush(); // a redraw rebuilds the jewel views
    // The jewel's view is fetched only after the redraw, since one obtained earlier would belong
    // to the set that was replaced.
    auto* j = figure().jewelLayer()->childAt(0);
    ASSERT_NE(j, nullptr);
    // Tapping the jewel on the figure selects it from any slot, here the shoulder's, and brings
    // its move controls back.
    j->onTap({});
    ASSERT_TRUE(shown("m_moveBtnPanel"));
    // Outside the jewel slot the controls keep clear of the slot's own row.
    EXPECT_NE(view("m_moveBtnPanel")->position().y, view("m_upBtn")->position().y);
    tap("m_moveBtnPanel/jw_upBtn");
    // The move must change y by one step of 5 and leave the angle alone. Were the rebuilt view to
    // start from 0 instead of the stored angle, the step could write that 0 back.
    EXPECT_EQ(util_ItemInfo::g_listJewel[0].rotate, 30);
    EXPECT_EQ(util_ItemInfo::g_listJewel[0].pos.y, 5);
    EXPECT_EQ(figure().selectedJewel()->rotation(), (ui::Vec3{0, 0, 30}));
}

TEST_F(PartEditorScene, EraseModeShowsOnlyTheWayOut) {
    openMain();
    while (editor().m_selectMode != 100) tap("m_nextBtn");
    tap("m_syoukyoBtn");
    EXPECT_TRUE(shown("m_syoukyoBtn2"));
    EXPECT_TRUE(figure().deleteZoneShown());
    // Erase mode takes away the ways to leave the slot or edit the jewel, so the second erase
    // button is what leads out.
    for (const char* v : {"m_moveBtnPanelbtnPanel", "m_backBtn", "m_nextBtn", "m_previewBtn", "m_bodyColBtn"}) {
        EXPECT_FALSE(shown(v)) << v;
    }
    tap("m_syoukyoBtn2");
    EXPECT_FALSE(shown("m_syoukyoBtn2"));
    EXPECT_FALSE(figure().deleteZoneShown());
    for (const char* v : {"m_moveBtnPanelbtnPanel", "m_backBtn", "m_previewBtn", "m_bodyColBtn"}) {
        EXPECT_TRUE(shown(v)) << v;
    }
    // Leaving restores what the slot would normally show, not everything that was hidden: slot 100
    // is the last one, so there is still no next button.
    EXPECT_FALSE(shown("m_nextBtn"));
}

} // namespace
