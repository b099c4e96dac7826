/*
 * Checks the figure panel against a tree of views built without a window, with a fake sprite
 * loader and a hand-driven clock. A test writes the shared design in util_ItemInfo, calls
 * showPanel to draw it, then reads back sprite paths, tints, transforms and visibility. Jewel
 * edits run the other way: taps, drags and button calls go to the panel, and the test looks for
 * the result in g_listJewel and the count text. The design and the jewel identity counter are
 * global, so the fixture resets the design around a test, while identities are compared with a
 * value read at its start.
 */
#include "figure/armor_panel.h"
#include "figure/jewel_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "figure/jewel_item_panel.h"
#include "platform/services.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text_view.h"
#include "storage/design_record.h"

namespace {

namespace ui = brastel::ui;

// Holds one main panel with its jewel controls and count text as siblings under m_root. The root
// owns these views; m_panel, m_controls and m_count are plain pointers into the tree and die with
// it.
class ArmorPanel : public ::testing::Test {
protected:
    // The design is reset and the loader installed before the panel is built, so that nothing is
    // drawn from an earlier test's data or without a sprite source. The controls start hidden,
    // which lets the selection test see them appear.
    void SetUp() override {
        util_ItemInfo::resetData();
        ui::setSpriteLoader(&m_loader);
        m_panel = m_root.add(std::make_unique<obj_armorPanel>(PanelRole::Main, &m_scheduler));
        m_controls = m_root.add(m_panel->makeJewelControls());
        m_count = m_root.emplace<ui::TextView>("m_cntText");
        m_panel->setJewelViews(m_controls, m_count);
        m_controls->hide();
    }
    // Destroying a view is deferred, so the queue is flushed here while the loader and scheduler
    // still exist. The loader pointer is cleared next because m_loader is a member of this fixture
    // and is about to go away.
    void TearDown() override {
        m_root.destroyChildren();
        ui::applyPendingDestroys();
        ui::setSpriteLoader(nullptr);
        util_ItemInfo::resetData();
    }
    // Moves simulated time on and runs what fell due.
    void runFor(double seconds) {
        // The scheduler takes absolute time, so the steps are summed: runFor(0.05) and then
        // runFor(0.06) bring it to 0.11. Destroys queued by the work that ran are applied last, so
        // a lookup right after this call no longer finds those views.
        m_time += seconds;
        m_scheduler.beginFrame(m_time);
        m_scheduler.runDue();
        ui::applyPendingDestroys();
    }
    ui::ImageView* img(const std::string& path) const { return m_panel->findAs<ui::ImageView>(path); }
    ui::View* view(const std::string& path) const { return m_panel->find(path); }
    // Looks the jewel up by its identity, not by its place in the list. The result is null when
    // the panel has no such view, which the deletion test relies on.
    pref_jewelItemPanel* jewel(int32_t id) const {
        return m_panel->findAs<pref_jewelItemPanel>("jewel_" + std::to_string(id));
    }

    // Members are destroyed in reverse order, so the loader and the scheduler, declared before
    // m_root, outlive the views that use them.
    ui::FakeSpriteLoader m_loader;
    ui::Scheduler m_scheduler;
    double m_time = 0;
    ui::View m_root;
    obj_armorPanel* m_panel = nullptr;
    ui::View* m_controls = nullptr;
    ui::TextView* m_count = nullptr;
};

// A colour type of n shows sub-images 1 to n. Left and right slots share an artwork folder: code 3
// with ID 30003 and colour type 2 draws armor/shoulder/30003_1 in shoulderL/img1, shows img2 and
// hides img3.
TEST_F(ArmorPanel, SubImagesFollowTheColourType) {
    struct {
        int code;
        int32_t id;
        int colorType;
        const char* name;
        const char* folder;
    } cases[] = {
        {1, 10002, 3, "body1", "body1"},    {2, 20000, 1, "body2", "body2"},   {3, 30003, 2, "shoulderL", "shoulder"},
        {4, 30003, 3, "shoulderR", "shoulder"}, {12, 80001, 2, "head", "head"}, {14, 130000, 1, "bringR", "bring"},
    };
    for (const auto& c : cases) {
        ArmorSlot& s = util_ItemInfo::armor(c.code);
        s.ID = c.id;
        s.colorType = c.colorType;
        s.Color2 = Color::rgb255(10, 200, 30);
    }
    m_panel->showPanel();
    for (const auto& c : cases) {
        const std::string base = std::string(c.name) + "/";
        const std::string art = "armor/" + std::string(c.folder) + "/" + std::to_string(c.id) + "_";
        EXPECT_EQ(img(base + "img1")->spritePath(), art + "1") << c.name;
        EXPECT_TRUE(img(base + "img1")->isVisible()) << c.name;
        EXPECT_EQ(img(base + "img2")->isVisible(), c.colorType > 1) << c.name;
        EXPECT_EQ(img(base + "img3")->isVisible(), c.colorType > 2) << c.name;
        if (c.colorType > 2) {
            EXPECT_EQ(img(base + "img3")->spritePath(), art + "3") << c.name;
        }
        // The tint is checked for colour type 1 too, where img2 is hidden: Color2 is applied
        // whether or not the sub-image shows.
        EXPECT_EQ(img(base + "img2")->tint(), (ui::Rgba{10 / 255.0f, 200 / 255.0f, 30 / 255.0f, 1})) << c.name;
    }
    // From colour type 3 back to 1: the extra sub-images are hidden again.
    util_ItemInfo::armor(1).colorType = 1;
    // The same views are drawn again, so showPanel has to hide what the previous draw had shown,
    // not just show what is needed now.
    m_panel->showPanel();
    EXPECT_FALSE(img("body1/img2")->isVisible());
    EXPECT_FALSE(img("body1/img3")->isVisible());
    // The empty part still shows sub-image 1.
    EXPECT_EQ(img("bodyBase")->spritePath(), "body/base");
    EXPECT_TRUE(img("body3/img1")->isVisible());
    EXPECT_EQ(img("body3/img1")->spritePath(), "armor/body3/0_1");
}

// A positive LR turns the slot 180 degrees about the y axis; zero and negative values leave it
// unturned. X is set to 250 and must come out as 0. ScaleW is the width alone and is not
// multiplied by Scale: 1.3 and 0.8 give the scale (1.3, 0.8).
TEST_F(ArmorPanel, CentreSlotsMirrorByFlagAndIgnoreX) {
    struct {
        int32_t lr;
        float mirrorY;
    } cases[] = {{0, 0}, {1, 180}, {2, 180}, {-1, 0}};
    for (const auto& c : cases) {
        ArmorSlot& s = util_ItemInfo::armor(11);
        s.LR = c.lr;
        s.X = 250;
        s.Y = -610;
        s.ScaleW = 1.3f;
        s.Scale = 0.8f;
        m_panel->showPanel();
        const ui::View* place = view("body3");
        EXPECT_EQ(place->rotation(), (ui::Vec3{0, c.mirrorY, 0})) << "LR " << c.lr;
        EXPECT_EQ(place->position(), (ui::Vec3{0, -610, 0})) << "LR " << c.lr;
        EXPECT_EQ(place->scale(), (ui::Vec3{1.3f, 0.8f, 1})) << "LR " << c.lr;
    }
}

// The mirroring of a right-hand slot sits on its sub-images and not on the slot's view. The slot's
// own angle therefore keeps its sign, and -15 stays a turn of -15 on the screen.
TEST_F(ArmorPanel, PairedSlotsTurnAboutTheScreenAndRightHandArtworkIsMirrored) {
    ArmorSlot& l = util_ItemInfo::armor(5);
    ArmorSlot& r = util_ItemInfo::armor(6);
    l.rotate = 20;
    r.rotate = -15;
    m_panel->showPanel();
    EXPECT_EQ(view("uarmL")->rotation(), (ui::Vec3{0, 0, 20}));
    EXPECT_EQ(view("uarmR")->rotation(), (ui::Vec3{0, 0, -15}));
    EXPECT_EQ(view("uarmR")->position(), (ui::Vec3{r.X, r.Y, 0}));
    EXPECT_EQ(img("uarmL/img1")->rotation(), (ui::Vec3{}));
    for (const char* p : {"uarmR/img1", "uarmR/img2", "uarmR/img3", "shoulderR/img1", "bringR/img2"}) {
        EXPECT_EQ(img(p)->rotation(), (ui::Vec3{0, 180, 0})) << p;
        // A negative determinant of the whole transform means an odd number of flips, so this also
        // catches a parent that would flip the artwork back.
        EXPECT_LT(img(p)->worldTransform().determinant(), 0) << p << " is drawn mirrored";
    }
    EXPECT_GT(img("uarmL/img1")->worldTransform().determinant(), 0);
}

// One stored eye serves both sides. The left view takes X as it is and the right view takes it
// negated, with a half turn about y added to the same z angle.
TEST_F(ArmorPanel, RightEyeIsTheMirrorImageOfTheLeft) {
    util_ItemInfo::face(ItemType::eye).X = -57;
    util_ItemInfo::face(ItemType::eye).rotate = 10;
    util_ItemInfo::face(ItemType::eye).ScaleW = 1.2f;
    m_panel->showPanel();
    const ui::View* left = view("eyeL");
    const ui::View* right = view("eyeR");
    EXPECT_EQ(right->position(), (ui::Vec3{57, 604, 0}));
    EXPECT_EQ(left->position(), (ui::Vec3{-57, 604, 0}));
    EXPECT_EQ(right->rotation(), (ui::Vec3{0, 180, 10}));
    // A point of the eye's artwork lands at the mirror image of the left eye's point.
    const ui::Vec2 p{30, 12};
    // The order of the two turns matters. With the z turn applied first and the flip after it, a
    // point turned to rx lands at -57 + rx on the left and 57 - rx on the right, exact opposites.
    // Flipping first would tilt the right eye the wrong way.
    const ui::Vec2 a = left->localToWorld(p), b = right->localToWorld(p);
    EXPECT_NEAR(a.x, -b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
    for (int k = 1; k <= 4; ++k) {
        const std::string n = "img" + std::to_string(k);
        EXPECT_EQ(img("eyeR/" + n)->spritePath(), img("eyeL/" + n)->spritePath());
        EXPECT_TRUE(img("eyeR/" + n)->isVisible());
    }
    EXPECT_EQ(view("eyeBR")->position().x, -util_ItemInfo::face(ItemType::eyeB).X);
}

// The first two colours are crossed: sub-image 1 takes Color2 and sub-image 2 takes Color1, while
// sub-image 3 takes Color3.
TEST_F(ArmorPanel, MouthSubImagesTakeTheirColours) {
    m_panel->showPanel();
    using brastel::toRgba;
    EXPECT_EQ(img("mouth/img1")->tint(), toRgba(util_ItemInfo::face(ItemType::mouth).Color2));
    EXPECT_EQ(img("mouth/img2")->tint(), toRgba(util_ItemInfo::face(ItemType::mouth).Color1));
    EXPECT_EQ(img("mouth/img3")->tint(), toRgba(util_ItemInfo::face(ItemType::mouth).Color3));
    EXPECT_EQ(view("mouth")->position(), (ui::Vec3{0, util_ItemInfo::face(ItemType::mouth).Y, 0}));
    EXPECT_EQ(img("hair1")->spritePath(), "body/hair1/300000");
}

// The missing path is the head slot's sub-image for ID 0, the state after a reset. It is
// registered before showPanel, since that call asks for the sprites.
TEST_F(ArmorPanel, MissingArtworkLeavesAnEmptyViewAndDrawsTheRest) {
    m_loader.setMissing("armor/head/0_1");
    m_panel->showPanel();
    EXPECT_FALSE(img("head/img1")->hasArtwork());
    EXPECT_TRUE(img("body1/img1")->hasArtwork());
}

// m_addItemID is static and keeps growing from test to test, so the expected identities are
// counted from its value at the start and not from a fixed number.
TEST_F(ArmorPanel, JewelIdentitiesGrowAndTheCountShows) {
    const int32_t first = obj_armorPanel::m_addItemID;
    const int32_t a = m_panel->addJewel(100000, 1, 0.5f, Color::rgb255(1, 2, 3));
    const int32_t b = m_panel->addJewel(100074, 1, 1.4f, Color::rgb255(1, 2, 3));
    EXPECT_EQ(a, first);
    EXPECT_EQ(b, first + 1);
    EXPECT_EQ(m_count->text(), "2 / 60");
    const structJewel& e = util_ItemInfo::g_listJewel[1];
    EXPECT_EQ(e.itemAddID, b);
    // A newly added jewel has its identity as indexPos. After a load the same field holds the
    // position in the list instead, as the loading test shows.
    EXPECT_EQ(e.indexPos, b);
    EXPECT_EQ(e.scale, 1.4f);
    // The first new jewel sits in the middle of the chest, the next one beside it.
    EXPECT_EQ(util_ItemInfo::g_listJewel[0].pos, (Vec2{0, 0}));
    EXPECT_EQ(e.pos, brastel::jewel::newJewelPlace(1));
    EXPECT_EQ(e.itemColor2, (Color{0, 0, 0, 0}));
    m_panel->showPanel();
    ASSERT_NE(jewel(b), nullptr);
    EXPECT_EQ(jewel(b)->m_itemImg->spritePath(), "armor/jewel/100074");
    EXPECT_FALSE(jewel(b)->m_waku->isVisible());
    // Deleting and loading never hands out an identity twice.
    m_panel->setCurrenJWItem(a);
    // Deletes the jewel selected just before. The next identity must lie above b, so the freed
    // number a is not used again.
    m_panel->onDelBtn();
    const int32_t c = m_panel->addJewel(100000, 1, 0.5f, {});
    EXPECT_GT(c, b);
}

// Selection is exclusive: tapping b takes the frame off a. Clearing it works through offWaku or by
// passing 0, which stands for no jewel.
TEST_F(ArmorPanel, SelectionShowsOneFrameAndTheControls) {
    const int32_t a = m_panel->addJewel(100000, 1, 0.5f, {});
    const int32_t b = m_panel->addJewel(100001, 1, 0.5f, {});
    m_panel->showPanel();
    m_panel->setCurrenJWItem(a);
    EXPECT_TRUE(m_controls->isVisible());
    jewel(b)->onTap({});
    EXPECT_FALSE(jewel(a)->m_waku->isVisible());
    EXPECT_TRUE(jewel(b)->m_waku->isVisible());
    EXPECT_EQ(m_panel->selectedJewel(), jewel(b));
    m_panel->offWaku();
    EXPECT_EQ(m_panel->selectedJewel(), nullptr);
    EXPECT_FALSE(jewel(b)->m_waku->isVisible());
    EXPECT_TRUE(m_controls->isVisible()) << "clearing the selection leaves the controls alone";
    m_panel->setCurrenJWItem(0);
    EXPECT_EQ(m_panel->selectedJewel(), nullptr);
    // Buttons with nothing selected change nothing.
    const auto before = util_ItemInfo::g_listJewel;
    m_panel->onzoomBtn();
    m_panel->onRightBtn();
    m_panel->onDelBtn();
    EXPECT_EQ(util_ItemInfo::g_listJewel, before);
}

// A step that would reach the bound is refused whole and not cut short: 797.5 + 5 is 802.5, not
// below 800, so the jewel stays at 797.5 instead of moving to the edge.
TEST_F(ArmorPanel, StepsReportToTheListAndKeepTheirBounds) {
    const int32_t id = m_panel->addJewel(100000, 1, 0.5f, {});
    // The place is written to the list before showPanel, so the view that takes the steps starts
    // from the same position.
    util_ItemInfo::g_listJewel[0].pos = {797.5f, 0};
    m_panel->showPanel();
    m_panel->setCurrenJWItem(id);
    m_panel->onRightBtn();
    EXPECT_EQ(util_ItemInfo::g_listJewel[0].pos, (Vec2{797.5f, 0}));
    m_panel->onLeftBtn();
    EXPECT_EQ(util_ItemInfo::g_listJewel[0].pos, (Vec2{792.5f, 0}));
    m_panel->onupBtn();
    EXPECT_EQ(util_ItemInfo::g_listJewel[0].pos, (Vec2{792.5f, 5}));
    m_panel->onzoomBtn();
    EXPECT_FLOAT_EQ(util_ItemInfo::g_listJewel[0].scale, 0.52f);
    // 72 turns of 5 degrees make 360, which must come back as exactly 0. The next turn the other
    // way gives -5 and not 355.
    for (int i = 0; i < 72; ++i) m_panel->onRRoBtn();
    EXPECT_EQ(util_ItemInfo::g_listJewel[0].rotate, 0);
    m_panel->onLRoBtn();
    EXPECT_EQ(util_ItemInfo::g_listJewel[0].rotate, -5);
    m_panel->doColor(Color::rgb255(200, 0, 0));
    EXPECT_EQ(util_ItemInfo::g_listJewel[0].itemColor1, Color::rgb255(200, 0, 0));
}

// Six turns give 30 degrees. The step up after the redraw is the real test: a rebuilt view that
// had lost its angle would report 0 back to the list.
TEST_F(ArmorPanel, TurnedJewelKeepsItsAngleThroughARedraw) {
    const int32_t id = m_panel->addJewel(100000, 1, 0.5f, {});
    m_panel->showPanel();
    m_panel->setCurrenJWItem(id);
    for (int i = 0; i < 6; ++i) m_panel->onRRoBtn();
    m_panel->showPanel();
    m_panel->setCurrenJWItem(id);
    m_panel->onupBtn();
    EXPECT_EQ(util_ItemInfo::g_listJewel[0].rotate, 30);
    EXPECT_EQ(jewel(id)->rotation(), (ui::Vec3{0, 0, 30}));
}

TEST_F(ArmorPanel, LastJewelScaleIsRememberedPerPartAndForgottenOnLoad) {
    const int32_t a = m_panel->addJewel(100074, 1, 1.4f, {});
    m_panel->showPanel();
    m_panel->setCurrenJWItem(a);
    // Twenty steps of 0.02 take the size from 1.4 to 1.0. The next jewel of part 100074 starts at
    // 1.0 although addJewel is given 1.4, so a remembered size wins over the argument.
    for (int i = 0; i < 20; ++i) m_panel->onpannBtn();
    EXPECT_NEAR(util_ItemInfo::g_listJewel[0].scale, 1.0f, 1e-4);
    m_panel->addJewel(100074, 1, 1.4f, {});
    EXPECT_NEAR(util_ItemInfo::g_listJewel[1].scale, 1.0f, 1e-4) << "same part starts at the remembered size";
    m_panel->addJewel(100000, 1, 0.5f, {});
    EXPECT_EQ(util_ItemInfo::g_listJewel[2].scale, 0.5f) << "another part starts at its own default";

    m_panel->showPanel2(brastel::recordFromLiveDesign());
    m_panel->addJewel(100074, 1, 1.4f, {});
    EXPECT_EQ(util_ItemInfo::g_listJewel.back().scale, 1.4f) << "a load forgets the remembered size";
}

// The design is wiped between taking the record and loading it, so what is found afterwards can
// only come from the record. showPanel2 also draws, which is why the views are looked up without a
// call to showPanel.
TEST_F(ArmorPanel, LoadingARecordRebuildsTheJewelsWithNewIdentities) {
    m_panel->addJewel(100000, 1, 0.5f, Color::rgb255(0, 255, 0));
    m_panel->addJewel(100001, 1, 0.5f, {});
    util_ItemInfo::g_listJewel[1].pos = {100, -200};
    util_ItemInfo::armor(3).rotate = 45;
    const saveItemInfo record = brastel::recordFromLiveDesign();
    const int32_t before = obj_armorPanel::m_addItemID;
    bool rotationReset = false;
    m_panel->m_go_Main_onActionRo0 = [&] { rotationReset = true; };
    util_ItemInfo::resetData();
    m_panel->showPanel2(record);
    EXPECT_TRUE(rotationReset);
    ASSERT_EQ(util_ItemInfo::g_listJewel.size(), 2u);
    // A loaded jewel does not get its old identity back. Numbering goes on from the counter, so
    // two jewels take before and before + 1.
    EXPECT_EQ(util_ItemInfo::g_listJewel[0].itemAddID, before);
    EXPECT_EQ(util_ItemInfo::g_listJewel[1].itemAddID, before + 1);
    EXPECT_EQ(util_ItemInfo::g_listJewel[1].indexPos, 1);
    EXPECT_NEAR(util_ItemInfo::g_listJewel[1].pos.y, -200, 1e-3);
    EXPECT_EQ(util_ItemInfo::armor(3).rotate, 45);
    EXPECT_EQ(view("shoulderL")->rotation(), (ui::Vec3{0, 0, 45}));
    EXPECT_EQ(m_count->text(), "2 / 60");
    EXPECT_NE(jewel(before + 1), nullptr);
}

// The list, the count and the controls change at once; the view goes later, from the scheduler. It
// is still there at 0.05 s of simulated time and gone at 0.11 s, so the redraw falls due between
// the two.
TEST_F(ArmorPanel, DeletionRedrawsAFifthOfASecondLater) {
    const int32_t a = m_panel->addJewel(100000, 1, 0.5f, {});
    const int32_t b = m_panel->addJewel(100001, 1, 0.5f, {});
    m_panel->showPanel();
    m_panel->setCurrenJWItem(a);
    m_panel->onDellBtn();
    ASSERT_EQ(util_ItemInfo::g_listJewel.size(), 1u);
    EXPECT_EQ(util_ItemInfo::g_listJewel[0].itemAddID, b);
    EXPECT_EQ(m_count->text(), "1 / 60");
    EXPECT_FALSE(m_controls->isVisible());
    EXPECT_NE(jewel(a), nullptr) << "the deleted jewel stays until the redraw";
    runFor(0.05);
    EXPECT_NE(jewel(a), nullptr);
    runFor(0.06);
    EXPECT_EQ(jewel(a), nullptr);
    EXPECT_NE(jewel(b), nullptr);
}

TEST_F(ArmorPanel, SixtyJewelsCountAndDeletingOneFreesASpace) {
    for (int i = 0; i < 60; ++i) m_panel->addJewel(100000 + i, 1, 0.5f, {});
    EXPECT_EQ(m_count->text(), "60 / 60");
    m_panel->showPanel();
    EXPECT_EQ(m_panel->jewelLayer()->childCount(), 60u);
    // Takes a jewel from the middle of the list. No simulated time passes before the next add, so
    // the count must follow the list and not the views still waiting for the redraw.
    m_panel->setCurrenJWItem(util_ItemInfo::g_listJewel[10].itemAddID);
    m_panel->onDelBtn();
    EXPECT_EQ(m_count->text(), "59 / 60");
    m_panel->addJewel(100000, 1, 0.5f, {});
    EXPECT_EQ(m_count->text(), "60 / 60");
}

// The figure as the main scene may show it: zoomed, panned, turned and
// mirrored. A drag puts the jewel's centre under the pointer, and the stored
// position is in the jewel layer's own units.
TEST_F(ArmorPanel, DragFollowsThePointerWhateverTheFigureTransform) {
    // The last case includes a half turn about y, so the pointer has to be converted correctly
    // through a mirrored figure as well.
    struct {
        ui::Vec3 position, rotation;
        float scale;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 1},
        {{0, 500, 0}, {0, 0, 0}, 0.75f},
        {{30, -40, 0}, {0, 0, -50}, 2.25f},
        {{0, 0, 0}, {0, 180, 50}, 1.5f},
    };
    ui::View* panelView = m_panel;
    // Detaching hands over ownership without rebuilding the panel, so m_panel stays valid while
    // the panel moves under rect, whose transform the cases change.
    auto holder = panelView->detach();
    auto* rect = m_root.emplace<ui::View>("rect");
    rect->addChild(std::move(holder));
    for (const auto& c : cases) {
        rect->setPosition(c.position);
        rect->setRotation(c.rotation);
        rect->setScale(c.scale, c.scale, 1);
        // Emptying the list makes the new jewel entry 0 and puts it back at the middle of the
        // chest for this case.
        util_ItemInfo::g_listJewel.clear();
        const int32_t id = m_panel->addJewel(100000, 1, 0.5f, {});
        m_panel->showPanel();
        pref_jewelItemPanel* j = jewel(id);
        const ui::Vec2 target{120, 260};
        ui::PointerEvent e;
        e.startPosition = j->worldPosition();
        e.position = {60, 100};
        j->onDragBegin(e);
        e.position = target;
        j->onDrag(e);
        j->onDragEnd(e);
        const ui::Vec2 w = j->worldPosition();
        EXPECT_NEAR(w.x, target.x, 1e-2) << "rotation " << c.rotation.z << " scale " << c.scale;
        EXPECT_NEAR(w.y, target.y, 1e-2) << "rotation " << c.rotation.z << " scale " << c.scale;
        const Vec2 stored = util_ItemInfo::g_listJewel[0].pos;
        // With rect at (0, 500) and scale 0.75, and no further offset below it, the pointer at
        // (120, 260) becomes (160, -320) in the layer: 120 / 0.75 and (260 - 500) / 0.75.
        const ui::Vec2 local = m_panel->jewelLayer()->screenToLocal(target);
        EXPECT_NEAR(stored.x, local.x, 1e-2);
        EXPECT_NEAR(stored.y, local.y, 1e-2);
        EXPECT_EQ(m_panel->selectedJewel(), nullptr) << "a drag does not select";
    }
}

// Two things can hold the strip up, a drag in progress and erase mode, and it goes away when
// neither does.
TEST_F(ArmorPanel, DeleteZoneShowsWhileDraggingAndInEraseMode) {
    const int32_t id = m_panel->addJewel(100000, 1, 0.5f, {});
    m_panel->showPanel();
    EXPECT_FALSE(m_panel->deleteZoneShown());
    ui::PointerEvent e;
    // The point lies well above the delete line, so ending the drag keeps the jewel and the same
    // view can be dragged again.
    e.position = m_panel->jewelLayer()->localToWorld({0, 100});
    jewel(id)->onDragBegin(e);
    EXPECT_TRUE(m_panel->deleteZoneShown());
    jewel(id)->onDragEnd(e);
    EXPECT_FALSE(m_panel->deleteZoneShown());
    m_panel->setEraseMode(true);
    jewel(id)->onDragBegin(e);
    jewel(id)->onDragEnd(e);
    EXPECT_TRUE(m_panel->deleteZoneShown()) << "erase mode keeps the strip up";
    m_panel->setEraseMode(false);
    EXPECT_FALSE(m_panel->deleteZoneShown());
    // The strip's top edge is the delete line.
    const ui::Rect r = m_panel->find("m_deleteZone")->localRect();
    EXPECT_EQ(m_panel->find("m_deleteZone")->position().y + r.y + r.h, -850);
}

// The line itself is not below: a drop at -850 keeps the jewel and -851 deletes it. The height is
// given in the layer's units and converted to a pointer position, and the jewel stays where it was
// dropped.
TEST_F(ArmorPanel, DroppingBelowTheDeleteLineDeletes) {
    struct {
        float dropY;
        bool deleted;
    } cases[] = {{-851, true}, {-850, false}, {-849, false}, {-1200, true}};
    for (const auto& c : cases) {
        util_ItemInfo::g_listJewel.clear();
        const int32_t id = m_panel->addJewel(100000, 1, 0.5f, {});
        m_panel->showPanel();
        pref_jewelItemPanel* j = jewel(id);
        ui::PointerEvent e;
        e.position = m_panel->jewelLayer()->localToWorld({40, c.dropY});
        j->onDragBegin(e);
        j->onDragEnd(e);
        EXPECT_EQ(util_ItemInfo::g_listJewel.empty(), c.deleted) << "dropped at " << c.dropY;
        if (!c.deleted) {
            EXPECT_NEAR(util_ItemInfo::g_listJewel[0].pos.y, c.dropY, 1e-3);
        }
        // Lets a redraw left by a deletion run now, so that it cannot fall into the next case.
        runFor(0.2);
    }
}

TEST_F(ArmorPanel, ThumbnailJewelsCannotBePickedUp) {
    // This panel stands alone, with no parent and no scheduler. It draws from the same g_listJewel
    // as the main panel, so the jewel added there appears in both under the same name.
    obj_armorPanel thumb(PanelRole::Thumbnail, nullptr, "thumb");
    const int32_t id = m_panel->addJewel(100000, 1, 0.5f, {});
    thumb.setJW();
    m_panel->showPanel();
    auto* onThumb = thumb.findAs<pref_jewelItemPanel>("jewel_" + std::to_string(id));
    ASSERT_NE(onThumb, nullptr);
    EXPECT_FALSE(onThumb->acceptsPointer());
    EXPECT_FALSE(onThumb->handlesDrag());
    EXPECT_TRUE(jewel(id)->acceptsPointer());
    // The thumbnail is not under m_root, so the fixture's TearDown would not reach its children;
    // they are released here.
    thumb.destroyChildren();
}

} // namespace
