// Undo, redo and the keyboard through the real app binary, headless: every
// kind of change to the design undone and redone, a hundred steps back and
// forth, an outfit theme as one step, and each key of the main scene with
// its state before and after.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/item_info.h"
#include "editor/outfit_themes.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct AppRun {
    fs::path dir;
    int status = -1;
    std::string log;
    json state(const std::string& name) const {
        std::ifstream in(dir / (name + ".json"));
        return json::parse(in);
    }
};

AppRun runScript(const std::string& name, const std::string& script) {
    AppRun r;
    r.dir = fs::path(::testing::TempDir()) / ("history_keys_" + name);
    fs::remove_all(r.dir);
    fs::create_directories(r.dir / "data");
    fs::create_directories(r.dir / "assets"); // no artwork: faster, views keep their sizes
    std::ofstream(r.dir / "script.txt") << script;
    const std::string cmd = std::string("cd \"") + r.dir.string() + "\" && \"" + BRASTEL_APP_BINARY +
                            "\" --headless --data-dir data --assets assets --clock 1767225600 --script script.txt"
                            " > log.txt 2>&1";
    r.status = std::system(cmd.c_str());
    std::ifstream in(r.dir / "log.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    r.log = ss.str();
    return r;
}

// Into the editor past the tutorial and the day's bonus.
const std::string kIntoEditor = "wait 0.5\ntap onStart\nwait 0.5\ntap onTtrSkip\nwait 0.5\n"
                                "tap obj_loginBonusPanel/hidePanl\n";
std::string nexts(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "tap m_nextBtn\n";
    return s;
}
const std::string kChest = nexts(4);  // inner 1, inner 2, hair 1, hair 2, then the chest plate
const std::string kJewels = nexts(18); // the last slot
const std::string kChestPlate = kChest + "tap item_10002\n";
const std::string kOneJewel = kJewels + "tap item_100000\n";
// Back to the editor from the preview a load opens.
const std::string kOutOfPreview = "tap m_swBack\ntap m_backPREVIEWBtn\n";

// The live design's fields: everything but the clocks, counters and the
// rest of the process that a change of the design leaves alone.
json design(json state) {
    json out = json::object();
    for (auto& [k, v] : state.items())
        if (k.rfind("g_", 0) == 0 && k != "g_TtrEnd" && k != "g_netAccCnt" && k != "g_uuid" &&
            k.rfind("g_loginBonus", 0) != 0 && k != "g_saveItemInfoArr_count")
            out[k] = v;
    return out;
}

// The whole dump but the clocks, which move with every frame.
json withoutClocks(json state) {
    state.erase("clock");
    state.erase("simulatedSeconds");
    return state;
}

TEST(HistoryHeadless, EveryKindOfChangeIsUndoneAndRedone) {
    struct Case {
        const char* name;
        std::string setup, change;
    } cases[] = {
        {"pick", kChest, "tap item_10002\n"},
        {"colour", kChestPlate, "pick-color m_colorPicker 40 70 160\n"},
        {"step", kChestPlate, "tap m_upBtn\n"},
        {"jewel_added", kJewels, "tap item_100000\n"},
        {"jewel_moved", kOneJewel, "drag jewel_1 -40 -40\n"},
        {"jewel_sized", kOneJewel, "tap jw_zoomBtn\n"},
        {"jewel_tinted", kOneJewel, "pick-color m_colorPicker 230 40 60\n"},
        {"jewel_deleted", kOneJewel, "tap jw_delBtn\n"},
        // Reset returns to the title; the next main scene undoes it.
        {"reset", kChestPlate, "tap m_resetBtn\ntap doReset\nwait 0.5\nexpect-scene S_Start\ntap onStart\nwait 0.5\n"},
        {"load_saved", kChestPlate + "tap m_saveBtn\ntap doSave\nwait 0.5\ntap m_upBtn\n",
         "tap m_loadBtn\nwait 0.3\ntap cell_0/onSelect\ntap selectItem2\nwait 0.5\n" + kOutOfPreview},
        {"load_design_file", kChestPlate + "export-design one.brastel\ntap hideStoreMsg\ntap item_10000\n",
         "import-design one.brastel\nwait 0.5\ntap hideStoreMsg\n" + kOutOfPreview},
        {"face_scene", "", "tap m_bodyColBtn\nwait 0.5\ntap selectMode2\ntap item_400001\ntap onBackBtn\nwait 0.5\n"},
    };
    for (const Case& c : cases) {
        const std::string script = kIntoEditor + c.setup + "wait 0.2\ndump-state before.json\n" + c.change +
                                   "wait 0.2\ndump-state after.json\ntap onUndo\ndump-state undone.json\n"
                                   "tap onRedo\ndump-state redone.json\n";
        const AppRun r = runScript(c.name, script);
        ASSERT_EQ(r.status, 0) << c.name << "\n" << r.log;
        const json before = design(r.state("before")), after = design(r.state("after"));
        EXPECT_NE(before, after) << c.name << ": the change changed nothing";
        EXPECT_EQ(design(r.state("undone")), before) << c.name;
        EXPECT_EQ(design(r.state("redone")), after) << c.name;
    }
}

TEST(HistoryHeadless, AHundredStepsBackAndForthGiveTheIdenticalDump) {
    std::string steps;
    for (int i = 1; i <= 100; ++i) steps += "pick-color m_colorPicker " + std::to_string(i) + " 40 90\n";
    std::string undos, redos;
    for (int i = 0; i < 100; ++i) {
        undos += "key ctrl+z\n";
        redos += "key ctrl+shift+z\n";
    }
    // One undo past the hundred takes the pick back too; one redo more brings it again.
    const AppRun r = runScript("hundred", kIntoEditor + kChestPlate + "wait 0.2\ndump-state start.json\n" + steps +
                                              "dump-state end.json\n" + undos + "dump-state back.json\n" +
                                              "key ctrl+z\ndump-state past_start.json\nkey ctrl+shift+z\n" + redos +
                                              "dump-state again.json\nkey ctrl+shift+z\ndump-state beyond.json\n");
    ASSERT_EQ(r.status, 0) << r.log;
    const json start = withoutClocks(r.state("start")), end = withoutClocks(r.state("end"));
    EXPECT_NE(start, end);
    // Only the chest plate's pick remains before the hundred colours.
    EXPECT_EQ(withoutClocks(r.state("back")), start);
    EXPECT_NE(design(r.state("past_start")), design(r.state("start"))) << "the pick itself is one more step";
    EXPECT_EQ(withoutClocks(r.state("again")), end);
    EXPECT_EQ(withoutClocks(r.state("beyond")), end) << "nothing is left to redo";
}

// The dump's colour [r, g, b, a] as the design's float colour.
Color dumpedColour(const json& c) {
    return {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()};
}

TEST(HistoryHeadless, AThemeRecoloursEveryArmourPartAndOneUndoRestoresThem) {
    const AppRun r = runScript("theme", kIntoEditor + "tap onRandom\nwait 0.2\ndump-state before.json\n"
                                        "tap onTheme\ntap theme_gold\nwait 0.2\ndump-state gold.json\n"
                                        "tap onUndo\ndump-state undone.json\ntap onRedo\ndump-state redone.json\n");
    ASSERT_EQ(r.status, 0) << r.log;
    const brastel::editor::OutfitTheme& gold = *brastel::editor::findOutfitTheme("gold");
    const json before = design(r.state("before")), themed = design(r.state("gold"));
    for (int code = 1; code <= 14; ++code) {
        const std::string g = std::string("g_") + util_ItemInfo::armorName(code);
        ASSERT_TRUE(themed.contains(g + "Color1")) << g;
        EXPECT_EQ(dumpedColour(themed[g + "Color1"]),
                  brastel::editor::wearsSecondShade(code) ? gold.plate2 : gold.plate) << g;
        EXPECT_EQ(dumpedColour(themed[g + "Color2"]), gold.trim) << g;
        EXPECT_EQ(dumpedColour(themed[g + "Color3"]), gold.ornament) << g;
        for (const char* field : {"ID", "colorType", "Scale", "ScaleW", "X", "Y"})
            EXPECT_EQ(themed[g + field], before[g + field]) << g << field;
    }
    EXPECT_EQ(dumpedColour(themed["g_bodyInn1Color"]), gold.cloth);
    for (const char* kept :
         {"g_hair1Color", "g_hair2Color", "g_eyeColor3", "g_lipColor1", "g_bodyColor", "g_listJewel"})
        EXPECT_EQ(themed[kept], before[kept]) << kept;
    EXPECT_EQ(design(r.state("undone")), before);
    EXPECT_EQ(design(r.state("redone")), themed);
}

TEST(HistoryHeadless, ADragIsOneStep) {
    const AppRun r = runScript("drag", kIntoEditor + kOneJewel + "wait 0.2\ndump-state before.json\n" +
                                           "drag jewel_1 -60 -60\ndump-state after.json\ntap onUndo\ndump-state undone.json\n");
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_NE(design(r.state("after")), design(r.state("before")));
    EXPECT_EQ(design(r.state("undone")), design(r.state("before")));
}

// Each key as a script: the expectations in the script fail the run, and the
// dumps before and after show what the key changed in the design.
TEST(KeysHeadless, EachKeyDoesWhatItsControlDoes) {
    struct Case {
        const char* name;
        std::string setup, keys;
        // Fields of the design that change, with their value after; empty: none.
        json changed;
        int savedAfter = 0; // designs in the store afterwards
    } cases[] = {
        {"escape_closes_the_bonus_panel", "wait 0.5\ntap onStart\nwait 0.5\ntap onTtrSkip\nwait 0.5\n",
         "expect-shown obj_loginBonusPanel/hidePanl\nkey escape\nexpect-hidden obj_loginBonusPanel/hidePanl\n",
         json::object()},
        {"ctrl_s_and_escape_cancel", kIntoEditor,
         "key ctrl+s\nexpect-shown m_saveKakuninPanel\nkey escape\nexpect-hidden m_saveKakuninPanel\n",
         json::object()},
        {"ctrl_s_and_return_save", kIntoEditor + kChestPlate,
         "key ctrl+s\nexpect-shown m_saveKakuninPanel\nkey return\nwait 0.3\nexpect-hidden m_saveKakuninPanel\n",
         json::object(), 1},
        {"ctrl_o_and_escape", kIntoEditor,
         "key ctrl+o\nwait 0.3\nexpect-shown obj_selectDataPanel\nkey escape\nexpect-hidden obj_selectDataPanel\n",
         json::object()},
        {"escape_leaves_preview", kIntoEditor + kJewels,
         "tap m_previewBtn\nexpect-hidden obj_selectPanel\nkey escape\nexpect-shown obj_selectPanel\n"
         "expect-hidden m_prevBtnPanel\nexpect-hidden m_swBack\n",
         json::object()},
        {"page_down_and_up", kIntoEditor,
         "key pagedown\nexpect-text m_slotTitle \"Inner garment 2\\n2 / 19\"\nkey pageup\n"
         "expect-text m_slotTitle \"Inner garment 1\\n1 / 19\"\n",
         json::object()},
        {"arrows_move_the_part", kIntoEditor + kChestPlate, "key up\nkey shift+down\n", {{"g_body1Y", 140.0}}},
        {"plus_and_minus_size_the_part", kIntoEditor + kChestPlate, "key plus\nkey plus\nkey minus\n",
         {{"g_body1Scale", 1.02}, {"g_body1ScaleW", 1.02}}},
    };
    for (const Case& c : cases) {
        const AppRun r = runScript(c.name, c.setup + "wait 0.2\ndump-state before.json\ndump-views views_before.json\n" +
                                               c.keys + "dump-state after.json\ndump-views views_after.json\n");
        ASSERT_EQ(r.status, 0) << c.name << "\n" << r.log;
        EXPECT_EQ(r.state("after")["g_saveItemInfoArr_count"], c.savedAfter) << c.name;
        json expected = design(r.state("before"));
        for (auto& [k, v] : c.changed.items()) expected[k] = v;
        const json after = design(r.state("after"));
        for (auto& [k, v] : expected.items()) {
            if (v.is_number_float()) EXPECT_NEAR(after[k].get<double>(), v.get<double>(), 1e-4) << c.name << " " << k;
            else EXPECT_EQ(after[k], v) << c.name << " " << k;
        }
    }
}

TEST(KeysHeadless, ArrowsMoveTheSelectedJewel) {
    const AppRun r = runScript("jewel_keys", kIntoEditor + kOneJewel + "wait 0.2\ndump-state before.json\n" +
                                                 "key left\nkey shift+up\nkey plus\ndump-state after.json\n");
    ASSERT_EQ(r.status, 0) << r.log;
    const json b = r.state("before")["g_listJewel"][0], a = r.state("after")["g_listJewel"][0];
    EXPECT_LT(a["pos"][0].get<double>(), b["pos"][0].get<double>());
    EXPECT_GT(a["pos"][1].get<double>(), b["pos"][1].get<double>());
    EXPECT_GT(a["scale"].get<double>(), b["scale"].get<double>());
}

// The tutorial lets only its highlighted control take input: a key whose
// control is highlighted moves the walk-through on, every other key does nothing.
TEST(KeysHeadless, TheTutorialAllowsOnlyItsHighlightedControl) {
    const AppRun r = runScript("tutorial",
                               "wait 0.5\ntap onStart\nwait 0.5\nexpect-shown m_ttrBtn_INN1Select\ndump-state before.json\n"
                               "key pagedown\nkey ctrl+s\nkey escape\nkey up\n"
                               "expect-shown m_ttrBtn_INN1Select\nexpect-hidden m_saveKakuninPanel\n"
                               "dump-state blocked.json\n"
                               "tap m_ttrBtn_INN1Select\nexpect-shown m_ttrBtn_INN1SelectNext\nkey pagedown\n"
                               "expect-shown m_ttrBtn_INN2Select\n"
                               "expect-text m_slotTitle \"Inner garment 2\\n2 / 19\"\n");
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(design(r.state("blocked")), design(r.state("before")));
}

TEST(KeysHeadless, AnUnknownChordIsABadLine) {
    const AppRun r = runScript("bad_chord", kIntoEditor + "key ctrl+nosuchkey\n");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.log.find("not a key chord"), std::string::npos) << r.log;
}

} // namespace
