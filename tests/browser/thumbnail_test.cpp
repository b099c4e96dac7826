// Record thumbnails: a thumbnail panel draws a stored record straight from
// its fields, with the differences from the main figure (no mirroring of the
// centre slots, the face keeps the panel's own scale, jewels from the
// record), and never touches the live design or the main figure.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "browser_fixture.h"
#include "core/item_info.h"
#include "core/item_sort.h"
#include "figure/armor_panel.h"
#include "figure/jewel_item_panel.h"
#include "platform/ui/image_view.h"
#include "storage/design_record.h"
#include "wire/fixed_point.h"

using namespace brastel;
using namespace brastel::browser_test;
using brastel::ui::ImageView;
using brastel::ui::View;

namespace {

ui::Vec3 pos(const View& v) { return v.position(); }
std::string sprite(const obj_armorPanel& p, std::string_view path) {
    auto* img = p.findAs<ImageView>(path);
    return img ? img->spritePath() : "<none>";
}

// Everything the drawing code can set on a panel's views, by view path.
nlohmann::json snapshot(View& panel) {
    nlohmann::json out = nlohmann::json::object();
    panel.forEach([&](View& v) {
        nlohmann::json& e = out[v.path()];
        const auto p = v.position(), r = v.rotation(), s = v.scale();
        e = {p.x, p.y, r.x, r.y, r.z, s.x, s.y, v.isVisible()};
        if (auto* img = dynamic_cast<ImageView*>(&v)) {
            const auto t = img->tint();
            e.push_back(img->spritePath());
            e.push_back({t.r, t.g, t.b, t.a});
        }
    });
    return out;
}

std::vector<pref_jewelItemPanel*> jewelsOf(const obj_armorPanel& p) {
    std::vector<pref_jewelItemPanel*> out;
    for (const auto& c : p.jewelLayer()->children()) out.push_back(dynamic_cast<pref_jewelItemPanel*>(c.get()));
    return out;
}

class Thumbnail : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        m_main = m_scene.emplace<obj_armorPanel>(PanelRole::Main, nullptr);
        m_thumb = m_scene.emplace<obj_armorPanel>(PanelRole::Thumbnail, nullptr, "thumbnail");
    }
    View m_scene{"scene"};
    obj_armorPanel* m_main = nullptr;
    obj_armorPanel* m_thumb = nullptr;
};

} // namespace

// A design loaded into the editor shows its centre slots mirrored; the same
// record in a list cell is drawn unmirrored, whatever the flag's value.
TEST_F(Thumbnail, CentreSlotMirroringIsNotApplied) {
    struct Case {
        const char* slot;
        int32_t saveItemInfo::*flag;
        int32_t value;
        float mainTurn; // rotation about the vertical axis on the main figure
    } cases[] = {
        {"head", &saveItemInfo::headLR, 1, 180},
        {"body1", &saveItemInfo::body1LR, 2, 180},
        {"body2", &saveItemInfo::body2LR, 0, 0},
        {"body3", &saveItemInfo::body3LR, -1, 0},
    };
    for (const Case& c : cases) {
        saveItemInfo r = designRecord(1);
        r.*c.flag = c.value;
        m_main->showPanel2(r);
        m_thumb->setSaveData(r);
        EXPECT_FLOAT_EQ(m_main->find(c.slot)->rotation().y, c.mainTurn) << c.slot << " LR " << c.value;
        EXPECT_FLOAT_EQ(m_thumb->find(c.slot)->rotation().y, 0) << c.slot << " LR " << c.value;
        // Position and scale still come from the record.
        EXPECT_FLOAT_EQ(m_thumb->find(c.slot)->position().y, m_main->find(c.slot)->position().y) << c.slot;
        EXPECT_FLOAT_EQ(m_thumb->find(c.slot)->scale().y, m_main->find(c.slot)->scale().y) << c.slot;
    }
}

// Resized face parts show at their size on the main figure and at the
// thumbnail panel's own size on a thumbnail; armour slots are scaled on both.
TEST_F(Thumbnail, FacePartsKeepThePanelsScale) {
    saveItemInfo r = designRecord(2);
    r.lipScale = toFixed(2.0f);
    r.lipScaleW = toFixed(1.5f);
    r.eyeScale = toFixed(1.4f);
    r.eyeScaleW = toFixed(0.7f);
    r.eyeBScale = toFixed(0.5f);
    r.eyeBScaleW = toFixed(1.8f);
    r.shoulderLScale = toFixed(1.25f);
    r.shoulderLScaleW = toFixed(0.75f);
    m_main->showPanel2(r);
    m_thumb->setSaveData(r);

    struct Case {
        const char* view;
        float mainW, mainH;
        float thumbW, thumbH;
    } cases[] = {
        {"mouth", 1.5f, 2.0f, 1, 1},      {"eyeL", 0.7f, 1.4f, 1, 1},       {"eyeR", 0.7f, 1.4f, 1, 1},
        {"eyeBL", 1.8f, 0.5f, 1, 1},      {"eyeBR", 1.8f, 0.5f, 1, 1},      {"shoulderL", 0.75f, 1.25f, 0.75f, 1.25f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(m_main->find(c.view)->scale().x, c.mainW) << c.view;
        EXPECT_FLOAT_EQ(m_main->find(c.view)->scale().y, c.mainH) << c.view;
        EXPECT_FLOAT_EQ(m_thumb->find(c.view)->scale().x, c.thumbW) << c.view;
        EXPECT_FLOAT_EQ(m_thumb->find(c.view)->scale().y, c.thumbH) << c.view;
    }
}

// What a thumbnail takes from the record: the same as the main figure for
// everything but the exceptions above.
TEST_F(Thumbnail, DrawsTheRecordsValues) {
    saveItemInfo r = designRecord(3);
    r.eyeX = toFixed(-57);
    r.eyeY = toFixed(610);
    r.eyerotate = toFixed(10);
    r.eyeBrotate = toFixed(-4);
    r.lipY = toFixed(515.5f);
    r.uarmRrotate = toFixed(33.5f);
    r.uarmRX = toFixed(340.25f);
    r.uarmRY = toFixed(190);
    r.body2X = toFixed(99); // a centre slot's X is not drawn
    r.lipColor2_r = toFixed(0.25f);
    r.lipColor2_g = toFixed(0.5f);
    r.lipColor2_b = toFixed(0.75f);
    r.headcolorType = 1;
    r.armLcolorType = 3;
    m_thumb->setSaveData(r);

    EXPECT_EQ(pos(*m_thumb->find("eyeL")), (ui::Vec3{-57, 610, 0}));
    EXPECT_EQ(pos(*m_thumb->find("eyeR")), (ui::Vec3{57, 610, 0}));
    EXPECT_EQ(m_thumb->find("eyeL")->rotation(), (ui::Vec3{0, 0, 10}));
    EXPECT_EQ(m_thumb->find("eyeR")->rotation(), (ui::Vec3{0, 180, 10}));
    EXPECT_EQ(m_thumb->find("eyeBR")->rotation(), (ui::Vec3{0, 180, -4}));
    EXPECT_EQ(pos(*m_thumb->find("mouth")), (ui::Vec3{0, 515.5f, 0}));
    EXPECT_EQ(m_thumb->find("uarmR")->rotation(), (ui::Vec3{0, 0, 33.5f}));
    EXPECT_EQ(pos(*m_thumb->find("uarmR")), (ui::Vec3{340.25f, 190, 0}));
    EXPECT_FLOAT_EQ(m_thumb->find("body2")->position().x, 0);

    // Mouth sub-image 1 is tinted with the second lip colour.
    EXPECT_EQ(m_thumb->findAs<ImageView>("mouth/img1")->tint(), (ui::Rgba{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(sprite(*m_thumb, "mouth/img3"), util_ItemSort::mouthPath(r.lipID, 3));
    EXPECT_EQ(sprite(*m_thumb, "eyeR/img4"), util_ItemSort::eyePath(r.eyeID, 4));
    EXPECT_EQ(sprite(*m_thumb, "hair1"), util_ItemSort::layerPath(202, r.hair1ImgID));
    EXPECT_EQ(sprite(*m_thumb, "armL/img3"), util_ItemSort::armorPartPath(9, r.armLID, 3));

    // Sub-images shown by colour type; sub-image 1 always.
    struct Case {
        const char* slot;
        bool img2, img3;
    } cases[] = {{"head", false, false}, {"armL", true, true}};
    for (const Case& c : cases) {
        EXPECT_TRUE(m_thumb->find(std::string(c.slot) + "/img1")->isVisible()) << c.slot;
        EXPECT_EQ(m_thumb->find(std::string(c.slot) + "/img2")->isVisible(), c.img2) << c.slot;
        EXPECT_EQ(m_thumb->find(std::string(c.slot) + "/img3")->isVisible(), c.img3) << c.slot;
    }

    // Drawn on the main figure, the record gives the same views, except for
    // the face scales and the mirroring, which this design does not use.
    m_main->showPanel2(r);
    nlohmann::json a = snapshot(*m_main), b = snapshot(*m_thumb);
    for (auto& [path, values] : a.items()) {
        const std::string thumbPath = "scene/thumbnail" + path.substr(std::string("scene/m_armorPanel").size());
        if (path.find("jewel") != std::string::npos) continue;
        ASSERT_TRUE(b.contains(thumbPath)) << thumbPath;
        EXPECT_EQ(values, b[thumbPath]) << path;
    }
}

// Drawing thumbnails while the user edits leaves the live design, its jewel
// list and the main figure exactly as they were; only the jewel counter moves,
// by one per jewel drawn.
TEST_F(Thumbnail, LeavesTheLiveDesignAndTheMainFigureAlone) {
    // Built first: making a design goes through the live design.
    const saveItemInfo others[] = {designRecord(7, 3), designRecord(8, 60), designRecord(9, 0)};
    m_main->showPanel2(designRecord(5, 6));
    util_ItemInfo::armor(3).rotate = 25; // an edit not yet drawn
    const nlohmann::json live = util_ItemInfo::dumpState();
    const std::vector<structJewel> liveJewels = util_ItemInfo::g_listJewel;
    const nlohmann::json figure = snapshot(*m_main);

    const int32_t counter = obj_armorPanel::m_addItemID;
    for (const saveItemInfo& r : others) m_thumb->setSaveData(r);

    EXPECT_EQ(util_ItemInfo::dumpState(), live);
    EXPECT_EQ(util_ItemInfo::g_listJewel, liveJewels);
    EXPECT_EQ(snapshot(*m_main), figure);
    EXPECT_EQ(obj_armorPanel::m_addItemID, counter + 3 + 60);
}

// The record's first jitemCnt jewels, in order, each with a new identity from
// the counter and none selected; a record without jewels empties the layer.
TEST_F(Thumbnail, JewelsComeFromTheRecord) {
    saveItemInfo r = designRecord(4, 5);
    r.jitemCnt = 3; // entries 3 and 4 are not used
    const int32_t first = obj_armorPanel::m_addItemID;
    m_thumb->setSaveData(r);

    const auto jewels = jewelsOf(*m_thumb);
    ASSERT_EQ(jewels.size(), 3u);
    for (size_t i = 0; i < jewels.size(); ++i) {
        const saveJewelInfo& stored = (*r.structJewelArr)[i];
        const pref_jewelItemPanel& v = *jewels[i];
        EXPECT_EQ(v.m_structJewel.itemAddID, first + int32_t(i)) << i;
        EXPECT_EQ(v.name(), "jewel_" + std::to_string(first + int32_t(i))) << i;
        EXPECT_EQ(v.m_structJewel.itemID, stored.itemID) << i;
        EXPECT_EQ(v.position(), (ui::Vec3{fromFixed(stored.posX), fromFixed(stored.posY), 0})) << i;
        EXPECT_FLOAT_EQ(v.rotation().z, fromFixed(stored.rotate)) << i;
        EXPECT_FLOAT_EQ(v.scale().x, fromFixed(stored.scale)) << i;
        EXPECT_EQ(v.m_itemImg->tint(), (ui::Rgba{fromFixed(stored.itemColor1_r), fromFixed(stored.itemColor1_g),
                                                 fromFixed(stored.itemColor1_b), 1}))
            << i;
        EXPECT_FALSE(v.m_waku->isVisible()) << i;
    }
    EXPECT_EQ(m_thumb->selectedJewel(), nullptr);
    EXPECT_EQ(obj_armorPanel::m_addItemID, first + 3);

    // A selection made on the panel does not survive the next drawing.
    m_thumb->setSelect(jewels[1]);
    m_thumb->setSaveData(r);
    EXPECT_EQ(m_thumb->selectedJewel(), nullptr);

    saveItemInfo none = designRecord(4, 0);
    m_thumb->setSaveData(none);
    EXPECT_EQ(m_thumb->jewelLayer()->childCount(), 0u);

    // A record from outside claiming more than 60 jewels draws 60.
    saveItemInfo many = designRecord(4, 60);
    many.jitemCnt = 75;
    m_thumb->setSaveData(many);
    EXPECT_EQ(m_thumb->jewelLayer()->childCount(), 60u);
}

// The main figure's last jewel scale belongs to the main figure; a thumbnail
// forgets its own each time it draws and leaves the main one alone.
TEST_F(Thumbnail, ForgetsOnlyItsOwnLastJewelScale) {
    m_main->m_PreisPreSelect = true;
    m_main->m_PreItemID = 100074;
    m_main->m_Prescale = 1.0f;
    m_thumb->m_PreisPreSelect = true;
    m_thumb->setSaveData(designRecord(1, 2));
    EXPECT_FALSE(m_thumb->m_PreisPreSelect);
    EXPECT_TRUE(m_main->m_PreisPreSelect);
    EXPECT_EQ(m_main->m_PreItemID, 100074);
}
