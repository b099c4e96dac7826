// Runs the real app headless with a script that walks every slot with Next
// and Back and picks a part in each, then reads the view and state dumps the
// script wrote and checks the figure: sprite paths, which sub-images show,
// tints and where each slot sits on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/item_codes.h"
#include "core/item_info.h"
#include "core/item_sort.h"
#include "editor/part_steps.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct AppRun {
    fs::path dir;
    int status = -1;
    std::string log;
};

fs::path runDir(const std::string& name) { return fs::path(::testing::TempDir()) / ("editor_headless_" + name); }

AppRun runScript(const std::string& name, const std::string& script) {
    AppRun r;
    r.dir = runDir(name);
    fs::remove_all(r.dir);
    fs::create_directories(r.dir / "data");
    std::ofstream(r.dir / "script.txt") << script;
    // An empty artwork folder keeps the run fast; views still carry their paths.
    fs::create_directories(r.dir / "assets");
    const std::string cmd = std::string("\"") + BRASTEL_APP_BINARY + "\" --headless --data-dir \"" +
                            (r.dir / "data").string() + "\" --assets \"" + (r.dir / "assets").string() +
                            "\" --script \"" + (r.dir / "script.txt").string() + "\" > \"" +
                            (r.dir / "log.txt").string() + "\" 2>&1";
    r.status = std::system(cmd.c_str());
    std::ifstream in(r.dir / "log.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    r.log = ss.str();
    return r;
}

json load(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

// Views of a dump by path.
std::map<std::string, json> byPath(const json& dump) {
    std::map<std::string, json> out;
    for (const json& v : dump["views"]) out[v["path"].get<std::string>()] = v;
    return out;
}

std::string armourFolder(int code) { return util_ItemSort::getDarStr(code); }

TEST(HeadlessWalk, EverySlotWithNextAndBack) {
    const auto& walk = brastel::editor::kSlotWalk;
    std::ostringstream s;
    s << "wait 0.3\ntap onStart\nwait 0.3\nexpect-scene S_Main\ntap obj_loginBonusPanel/hidePanl\nexpect-hidden m_backBtn\n";
    for (size_t i = 0; i < walk.size(); ++i) {
        const int code = walk[i];
        const auto table = util_ItemSort::tableFor(code);
        // The second part of each table is always in view in the strip.
        s << "tap item_" << table[1].itemID << "\n";
        s << "dump-views views_" << code << ".json\n";
        s << "dump-state state_" << code << ".json\n";
        if (code != 100) s << "tap m_nextBtn\n";
    }
    s << "expect-hidden m_nextBtn\nexpect-shown m_previewBtn\n";
    for (size_t i = walk.size() - 1; i > 0; --i) s << "tap m_backBtn\n";
    s << "expect-hidden m_backBtn\ndump-views back.json\n";
    std::string script = s.str();
    // Dumps land in the run's own folder.
    const fs::path dir = runDir("walk");
    std::string rooted;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("dump-", 0) == 0) {
            const auto sp = line.find(' ');
            line = line.substr(0, sp + 1) + (dir / line.substr(sp + 1)).string();
        }
        rooted += line + "\n";
    }
    const AppRun r = runScript("walk", rooted);
    ASSERT_EQ(r.status, 0) << r.log;

    const std::string panel = "m_figureStage/m_armorPanelRect/m_armorPanel";
    for (int code : walk) {
        SCOPED_TRACE("slot " + std::to_string(code));
        auto views = byPath(load(r.dir / ("views_" + std::to_string(code) + ".json")));
        const json state = load(r.dir / ("state_" + std::to_string(code) + ".json"));
        const auto table = util_ItemSort::tableFor(code);
        const itemSortStr& part = table[1];
        // The cell of the pick is marked (not in the jewel slot).
        const std::string cell = "obj_selectPanel/m_strip/m_grid/item_" + std::to_string(part.itemID);
        ASSERT_TRUE(views.count(cell)) << cell;
        EXPECT_EQ(views[cell]["selected"].get<bool>(), code != 100);
        // Right-hand thumbnails show mirrored.
        EXPECT_EQ(views[cell + "/m_itemImg"]["mirrored"].get<bool>(), ItemType::isRightHand(code));

        const json& root = views[panel];
        const float k = root["scale"][1].get<float>();
        if (ItemType::isArmor(code)) {
            const std::string name = util_ItemInfo::armorName(code);
            const std::string base = panel + "/" + name;
            EXPECT_EQ(state["g_" + name + "ID"].get<int>(), part.itemID);
            const std::string art = "armor/" + armourFolder(code) + "/" + std::to_string(part.itemID) + "_";
            EXPECT_EQ(views[base + "/img1"]["sprite"], art + "1");
            EXPECT_TRUE(views[base + "/img1"]["shown"].get<bool>());
            EXPECT_EQ(views[base + "/img2"]["shown"].get<bool>(), part.ctype > 1);
            EXPECT_EQ(views[base + "/img3"]["shown"].get<bool>(), part.ctype > 2);
            if (part.ctype > 2) {
                EXPECT_EQ(views[base + "/img3"]["sprite"], art + "3");
            }
            for (int sub = 1; sub <= 3; ++sub) {
                const json& colour = state["g_" + name + "Color" + std::to_string(sub)];
                const json& tint = views[base + "/img" + std::to_string(sub)]["tint"];
                for (int c = 0; c < 3; ++c) EXPECT_NEAR(tint[c].get<float>(), colour[c].get<float>(), 1e-5);
            }
            // On screen: the panel's origin plus the slot's position at the
            // figure's editing scale (centre slots ignore X).
            const float x = ItemType::isCentre(code) ? 0 : state["g_" + name + "X"].get<float>();
            const float y = state["g_" + name + "Y"].get<float>();
            EXPECT_NEAR(views[base]["position"][0].get<float>(), root["position"][0].get<float>() + k * x, 1e-2);
            EXPECT_NEAR(views[base]["position"][1].get<float>(), root["position"][1].get<float>() + k * y, 1e-2);
            EXPECT_EQ(views[base + "/img1"]["mirrored"].get<bool>(), ItemType::isRightHand(code));
        } else if (ItemType::isLayer(code)) {
            const std::string name = util_ItemInfo::layerName(code);
            EXPECT_EQ(views[panel + "/" + name]["sprite"],
                      std::string("body/") + armourFolder(code) + "/" + std::to_string(part.itemID));
        } else {
            ASSERT_EQ(state["g_listJewel"].size(), 1u);
            const std::string id = std::to_string(state["g_listJewel"][0]["itemAddID"].get<int>());
            const std::string jewel = panel + "/m_jewelBasePanel/jewel_" + id;
            EXPECT_EQ(views[jewel + "/m_itemImg"]["sprite"], "armor/jewel/" + std::to_string(part.itemID));
            EXPECT_TRUE(views[jewel]["selected"].get<bool>());
            EXPECT_TRUE(views[jewel + "/m_waku"]["shown"].get<bool>());
            EXPECT_TRUE(views["obj_selectPanel/m_moveBtnPanel"]["shown"].get<bool>());
            EXPECT_FALSE(views["m_figureStage/m_armorPanelRect/m_Indicatorcc"]["shown"].get<bool>());
        }
    }

    // Back at the first slot: its pick is still marked, the jewel still there.
    auto back = byPath(load(r.dir / "back.json"));
    const std::string first = "obj_selectPanel/m_strip/m_grid/item_" + std::to_string(util_ItemSort::tableFor(200)[1].itemID);
    EXPECT_TRUE(back[first]["selected"].get<bool>());
    int jewels = 0;
    for (const auto& [path, v] : back) {
        if (path.rfind(panel + "/m_jewelBasePanel/jewel_", 0) == 0 && v["name"].get<std::string>().rfind("jewel_", 0) == 0) {
            ++jewels;
        }
    }
    EXPECT_EQ(jewels, 1);
}

} // namespace
