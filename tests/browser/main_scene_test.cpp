// The saved-design browser in the real main scene, driven by taps at the
// views' places on the canvas: pages for several store sizes, deleting,
// loading into preview, the save limit, failed writes, and thumbnails that
// leave the editor's design alone.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "browser_fixture.h"
#include "core/item_sort.h"
#include "core/msg_panel.h"
#include "core/scene_director.h"
#include "editor/go_main.h"
#include "figure/armor_panel.h"
#include "platform/ui/audio.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scheduler.h"
#include "platform/ui/text_view.h"
#include "browser/select_data_panel.h"
#include "storage/design_record.h"

using namespace brastel;
using namespace brastel::browser_test;
using brastel::ui::View;

namespace {

constexpr const char* kItemFull = "item full\nYou can save up to 90 items";

class MainScene : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        util_SaveData::g_TtrEnd = 1; // no tutorial over the scene
        m_context.scheduler = &m_scheduler;
        m_context.sprites = &m_sprites;
        m_context.audio = &m_audio;
        m_context.clock = &m_services->clock();
        m_context.services = &services();
        m_registry.add("S_Main", [](SceneContext& c) { return go_Main::build(c, {editor::addSavePanels}); });
        m_director = std::make_unique<SceneDirector>(m_context, m_registry);
    }
    void TearDown() override {
        m_director.reset();
        BrowserTest::TearDown();
    }

    // Loads the main scene (after the designs it should find were saved).
    void startScene() {
        ASSERT_TRUE(m_director->request("S_Main"));
        ASSERT_TRUE(m_director->applyPending());
        frame();
    }
    void frame() {
        m_time += 1.0 / 60;
        m_scheduler.beginFrame(m_time);
        m_scheduler.runDue();
        ui::applyPendingDestroys();
        m_director->applyPending();
    }

    View& root() const { return m_director->current()->root(); }
    View* find(std::string_view path) const { return root().find(path); }
    obj_selectDataPanel& browser() const { return *root().findAs<obj_selectDataPanel>("obj_selectDataPanel"); }
    obj_msgPanel& messages() const { return *m_director->current()->msgPanel(); }
    std::string text(std::string_view path) const { return root().findAs<ui::TextView>(path)->text(); }
    std::string sprite(std::string_view path) const {
        auto* img = root().findAs<ui::ImageView>(path);
        return img ? img->spritePath() : "<no image at " + std::string(path) + ">";
    }
    bool shown(std::string_view path) const {
        View* v = find(path);
        return v && v->shownInHierarchy();
    }

    // A press and release at the centre of the named view, as a finger would;
    // fails when something else is on top there.
    void tap(std::string_view path) {
        View* v = find(path);
        ASSERT_NE(v, nullptr) << path;
        ASSERT_TRUE(v->shownInHierarchy()) << path << " is not shown";
        const ui::Rect r = v->localRect();
        const ui::Vec2 at = v->localToWorld({r.x + r.w / 2, r.y + r.h / 2});
        m_director->input().pointerDown(0, at);
        ASSERT_EQ(m_director->input().target(0), v) << "something covers " << path;
        m_director->input().pointerUp(0, at);
        frame();
    }

    int shownCells() const {
        int n = 0;
        for (int k = 0; k < 4; ++k) n += shown("cell_" + std::to_string(k)) ? 1 : 0;
        return n;
    }

    ui::Scheduler m_scheduler;
    ui::NullAudio m_audio;
    SceneContext m_context;
    SceneRegistry m_registry;
    std::unique_ptr<SceneDirector> m_director;
    double m_time = 0;
};

} // namespace

// Pages of four: the page text, the cells in use and the page buttons on
// every page, for an empty store, one full page, a page and one, two and one.
TEST_F(MainScene, BrowserPagesThroughTheSavedDesigns) {
    struct Page {
        const char* text;
        int cells;
        bool left, right;
    };
    struct Case {
        int saved;
        std::vector<Page> pages;
    } cases[] = {
        {0, {{"1 / 0", 0, false, false}}},
        {4, {{"1 / 1", 4, false, false}}},
        {5, {{"1 / 2", 4, false, true}, {"2 / 2", 1, true, false}}},
        {9, {{"1 / 3", 4, false, true}, {"2 / 3", 4, true, true}, {"3 / 3", 1, true, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("saved designs: " + std::to_string(c.saved));
        saveDesigns(c.saved);
        startScene();
        tap("m_loadBtn");
        ASSERT_TRUE(shown("obj_selectDataPanel"));
        EXPECT_EQ(shown("m_nodataText"), c.saved == 0);
        for (size_t p = 0; p < c.pages.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            if (p > 0) tap("onRight");
            const Page& want = c.pages[p];
            EXPECT_EQ(text("m_pageText"), want.text);
            EXPECT_EQ(shownCells(), want.cells);
            EXPECT_EQ(shown("onLeft"), want.left);
            EXPECT_EQ(shown("onRight"), want.right);
            // Cells are filled from the first, each with its design.
            for (int k = 0; k < want.cells; ++k) {
                auto* cell = root().findAs<pref_loadItemPanel>("cell_" + std::to_string(k));
                const int index = int(p) * 4 + k;
                EXPECT_EQ(cell->m_index, index);
                EXPECT_TRUE(cell->m_saveItemInfo.sameDesign(util_SaveData::g_saveItemInfoArr[size_t(index)]));
                EXPECT_EQ(text("cell_" + std::to_string(k) + "/m_numberText"), "No. " + std::to_string(index + 1));
            }
        }
        // Back to the first page, and the browser keeps its page when closed.
        for (size_t p = c.pages.size(); p > 1; --p) tap("onLeft");
        EXPECT_EQ(text("m_pageText"), c.pages[0].text);
        tap("obj_selectDataPanel/hidePanl");
        EXPECT_FALSE(shown("obj_selectDataPanel"));
        EXPECT_EQ(shownCells(), 0);
    }
}

// Deleting the only design of page 3 of 3 reopens the browser on page 2 of
// 2 with four cells; deleting the very last design leaves the empty view.
TEST_F(MainScene, DeletingTheLastPagesOnlyDesign) {
    saveDesigns(9);
    const std::vector<saveItemInfo> before = util_SaveData::g_saveItemInfoArr;
    startScene();
    tap("m_loadBtn");
    tap("onRight");
    tap("onRight");
    ASSERT_EQ(text("m_pageText"), "3 / 3");

    // Cancelling changes nothing.
    tap("cell_0/onDelItem");
    EXPECT_TRUE(shown("m_delKakuninPanel"));
    EXPECT_NE(text("m_delKakuninPanel/m_message").find("No. 9"), std::string::npos);
    // The question shows the design it is about.
    EXPECT_EQ(sprite("m_delKakuninPanel/thumbnail/head/img1"), util_ItemSort::armorPartPath(12, before[8].headID, 1));
    tap("hideKakuninn");
    EXPECT_FALSE(shown("m_delKakuninPanel"));
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), 9u);

    tap("cell_0/onDelItem");
    tap("delItem2");
    EXPECT_FALSE(shown("m_delKakuninPanel"));
    EXPECT_EQ(text("m_pageText"), "2 / 2");
    EXPECT_EQ(shownCells(), 4);
    EXPECT_TRUE(shown("onLeft"));
    EXPECT_FALSE(shown("onRight"));
    const std::vector<saveItemInfo> disk = listOnDisk();
    ASSERT_EQ(disk.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(disk[i].sameDesign(before[i])) << i;

    // A design in the middle: the rest move up, the page stays.
    tap("cell_1/onDelItem");
    tap("delItem2");
    EXPECT_EQ(text("m_pageText"), "2 / 2");
    EXPECT_EQ(shownCells(), 3);
    EXPECT_TRUE(util_SaveData::g_saveItemInfoArr[5].sameDesign(before[6]));

    util_SaveData::g_saveItemInfoArr.resize(1);
    ASSERT_TRUE(util_SaveData::saveData());
    tap("obj_selectDataPanel/hidePanl");
    tap("m_loadBtn");
    EXPECT_EQ(text("m_pageText"), "1 / 1");
    tap("cell_0/onDelItem");
    tap("delItem2");
    EXPECT_EQ(text("m_pageText"), "1 / 0");
    EXPECT_TRUE(shown("m_nodataText"));
    EXPECT_EQ(shownCells(), 0);
    EXPECT_TRUE(listOnDisk().empty());
}

// With 89 designs Save asks and saves the 90th; with 90 it refuses.
TEST_F(MainScene, TheNinetiethSaveIsTheLast) {
    saveDesigns(89);
    startScene();
    tap("m_saveBtn");
    ASSERT_TRUE(shown("m_saveKakuninPanel"));
    EXPECT_NE(text("m_saveKakuninPanel/m_message").find("90 of 90"), std::string::npos);
    EXPECT_EQ(sprite("m_saveKakuninPanel/thumbnail/head/img1"),
              util_ItemSort::armorPartPath(12, util_ItemInfo::armor(12).ID, 1));
    // Cancelling saves nothing.
    tap("hideSave");
    EXPECT_FALSE(shown("m_saveKakuninPanel"));
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), 89u);

    tap("m_saveBtn");
    tap("doSave");
    EXPECT_FALSE(shown("m_saveKakuninPanel"));
    EXPECT_FALSE(shown("obj_msgPanel"));
    EXPECT_EQ(listOnDisk().size(), 90u);
    EXPECT_TRUE(util_SaveData::g_saveItemInfoArr.back().sameDesign(recordFromLiveDesign()));

    tap("m_saveBtn");
    EXPECT_FALSE(shown("m_saveKakuninPanel"));
    EXPECT_TRUE(shown("obj_msgPanel"));
    EXPECT_EQ(messages().text(), kItemFull);
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), 90u);
}

// Loading asks first, then closes the browser, draws the design on the main
// figure and enters preview with the caption for a loaded design. A mirrored
// design is mirrored there, but not on its thumbnail.
TEST_F(MainScene, LoadingShowsTheDesignInPreview) {
    saveDesigns(5, 4);
    saveItemInfo mirrored = designRecord(11, 2);
    mirrored.headLR = 1;
    util_SaveData::g_saveItemInfoArr.push_back(mirrored);
    ASSERT_TRUE(util_SaveData::saveData());
    startScene();
    tap("m_loadBtn");
    tap("onRight");
    ASSERT_EQ(shownCells(), 2);
    EXPECT_FLOAT_EQ(find("cell_1/thumbnail/head")->rotation().y, 0);

    // The figure itself is the cell's biggest target; cancelling keeps the
    // live design.
    const nlohmann::json editing = util_ItemInfo::dumpState();
    tap("cell_1/m_tapArea");
    EXPECT_TRUE(shown("m_loadDataKakuninnPanel"));
    EXPECT_EQ(sprite("m_loadDataKakuninnPanel/thumbnail/head/img1"),
              util_ItemSort::armorPartPath(12, mirrored.headID, 1));
    tap("selectItemClose");
    EXPECT_FALSE(shown("m_loadDataKakuninnPanel"));
    // Answered, the question lets go of the design's artwork.
    EXPECT_EQ(sprite("m_loadDataKakuninnPanel/thumbnail/head/img1"), util_ItemSort::armorPartPath(12, 0, 1));
    EXPECT_EQ(util_ItemInfo::dumpState(), editing);

    tap("cell_1/onSelect");
    tap("selectItem2");
    EXPECT_FALSE(shown("obj_selectDataPanel"));
    EXPECT_FALSE(shown("m_loadDataKakuninnPanel"));
    EXPECT_TRUE(recordFromLiveDesign().sameDesign(mirrored));
    EXPECT_EQ(util_ItemInfo::g_listJewel.size(), 2u);
    auto* mainFigure = root().findAs<obj_armorPanel>("m_armorPanel");
    ASSERT_NE(mainFigure, nullptr);
    EXPECT_TRUE(mainFigure->m_isMain);
    EXPECT_FLOAT_EQ(mainFigure->find("head")->rotation().y, 180);
    EXPECT_EQ(mainFigure->jewelLayer()->childCount(), 2u);
    // Preview mode, second caption.
    EXPECT_TRUE(shown("m_swBack"));
    EXPECT_TRUE(shown("m_swBackWord2"));
    EXPECT_FALSE(shown("m_swBackWord1"));
    EXPECT_FALSE(shown("m_prevBtnPanel"));
    // Closed with the last page still open: the next opening shows it again.
    tap("m_swBack");
    EXPECT_EQ(browser().m_pageCnt, 2);
}

// Pages of thumbnails drawn while the user edits leave the live design, its
// jewels and the main figure as they were.
TEST_F(MainScene, ThumbnailsLeaveTheEditedDesignAlone) {
    saveDesigns(9, 60);
    startScene();
    auto* mainFigure = root().findAs<obj_armorPanel>("m_armorPanel");
    mainFigure->showPanel2(designRecord(20, 12)); // built before the snapshot
    util_ItemInfo::armor(12).LR = 1;              // an edit not yet drawn
    const nlohmann::json live = util_ItemInfo::dumpState();
    const size_t mainJewels = mainFigure->jewelLayer()->childCount();
    const ui::Vec3 headTurn = mainFigure->find("head")->rotation();

    tap("m_loadBtn");
    tap("onRight");
    tap("onRight");
    tap("cell_0/onDelItem");
    tap("hideKakuninn");
    tap("obj_selectDataPanel/hidePanl");

    // Closed, the cells hold nothing, so their artwork can be released.
    for (int k = 0; k < 4; ++k) {
        auto* thumb = root().findAs<obj_armorPanel>("cell_" + std::to_string(k) + "/thumbnail");
        EXPECT_EQ(thumb->jewelLayer()->childCount(), 0u) << k;
        EXPECT_EQ(sprite("cell_" + std::to_string(k) + "/thumbnail/head/img1"), util_ItemSort::armorPartPath(12, 0, 1));
    }
    EXPECT_EQ(util_ItemInfo::dumpState(), live);
    EXPECT_EQ(mainFigure->jewelLayer()->childCount(), mainJewels);
    EXPECT_EQ(mainFigure->find("head")->rotation(), headTurn);
}

// A delete whose write fails keeps the design in the list and on the page
// and says so; so does a save, which the store takes back.
TEST_F(MainScene, FailedWritesKeepTheListAndSaySo) {
    saveDesigns(5);
    const std::vector<saveItemInfo> before = util_SaveData::g_saveItemInfoArr;
    startScene();
    tap("m_loadBtn");
    tap("cell_1/onDelItem");
    {
        WriteBlocker blocked(m_root);
        tap("delItem2");
        EXPECT_TRUE(shown("obj_msgPanel"));
        EXPECT_EQ(messages().text(), "Save failed");
        ASSERT_EQ(util_SaveData::g_saveItemInfoArr.size(), 5u);
        for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(util_SaveData::g_saveItemInfoArr[i].sameDesign(before[i])) << i;
        // The browser is left as it was.
        EXPECT_TRUE(shown("obj_selectDataPanel"));
        EXPECT_EQ(text("m_pageText"), "1 / 2");
        EXPECT_EQ(shownCells(), 4);
        EXPECT_EQ(root().findAs<pref_loadItemPanel>("cell_1")->m_index, 1);
        tap("obj_msgPanel/hidePanl");
        tap("obj_selectDataPanel/hidePanl");

        tap("m_saveBtn");
        tap("doSave");
        EXPECT_TRUE(shown("obj_msgPanel"));
        EXPECT_EQ(messages().text(), "Save failed");
        EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), 5u);
        tap("obj_msgPanel/hidePanl");
    }
    // Once the directory can be written again, both work.
    tap("m_loadBtn");
    tap("cell_1/onDelItem");
    tap("delItem2");
    EXPECT_FALSE(shown("obj_msgPanel"));
    EXPECT_EQ(listOnDisk().size(), 4u);
}
