// The strips draw each part in the colours its slot holds now: a cell's
// colour layers carry the slot's colours, and follow every colour change, in
// the part editor and in the face scene. The strip once showed every part
// in its artwork's own colours (silver plates, blue trousers), so the part
// picked arrived looking nothing like its cell.
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/color_rgba.h"
#include "shared/select_item_panel.h"
#include "platform/ui/hex_color.h"
#include "platform/ui/image_view.h"

namespace brastel::testing {
namespace {

class StripColours : public HeadlessApp {
protected:
    void openEditor() {
        launch({540, 960}, BRASTEL_TEST_ASSET_DIR);
        run({"wait 0.3", "tap onStart", "wait 0.3"});
        dismissLoginBonus();
    }
    pref_selectItemPanel* cell(const std::string& name) const {
        return dynamic_cast<pref_selectItemPanel*>(view(name.c_str()));
    }
    // The tint of each layer of a cell, as "#RRGGBB" and bottom first.
    std::vector<std::string> layerTints(const std::string& name) const {
        std::vector<std::string> out;
        pref_selectItemPanel* c = cell(name);
        if (!c) return out;
        for (ui::ImageView* v : c->layerViews()) out.push_back(ui::formatHexColor(v->tint()));
        return out;
    }
    static std::string hex(const Color& c) { return ui::formatHexColor(toRgba(c)); }
};

TEST_F(StripColours, PartEditorCellsCarryTheSlotsColoursBeforeAndAfterAChange) {
    openEditor();
    run({"tap m_nextBtn", "tap m_nextBtn", "tap m_nextBtn", "tap m_nextBtn", "tap item_10002", "wait 0.1"});
    const ArmorSlot& chest = util_ItemInfo::armor(1);
    auto slotColours = [&](int layers) {
        std::vector<std::string> out;
        for (int k = 1; k <= layers; ++k) out.push_back(hex(chest.color(k)));
        return out;
    };
    // Parts of one, two and three colour layers, each tinted by its buttons.
    struct Case {
        const char* cell;
        int layers;
    } cases[] = {{"item_10000", 1}, {"item_10001", 2}, {"item_10002", 3}};
    for (const Case& c : cases) EXPECT_EQ(layerTints(c.cell), slotColours(c.layers)) << c.cell << " before";
    EXPECT_TRUE(layerTints("item_0").empty()) << "the empty part keeps its mark";

    run({"tap m_colorBtn2", "pick-color m_colorPicker 30 160 70", "tap m_colorBtn1",
         "pick-color m_colorPicker 200 40 40"});
    ASSERT_EQ(hex(chest.color(1)), "#C82828");
    for (const Case& c : cases) EXPECT_EQ(layerTints(c.cell), slotColours(c.layers)) << c.cell << " after";

    // An inner garment: the pale body as painted, the garment in its colour.
    run({"tap m_backBtn", "tap m_backBtn", "tap m_backBtn", "tap m_backBtn", "pick-color m_colorPicker 20 40 200"});
    const std::string garment = hex(util_ItemInfo::layer(200).color);
    EXPECT_EQ(layerTints("item_200001"), (std::vector<std::string>{"#FFFFFF", garment}));
}

TEST_F(StripColours, FaceCellsCarryTheModesColoursOnTheSkin) {
    openEditor();
    run({"tap m_bodyColBtn", "wait 0.2", "expect-scene S_Face", "tap selectMode3", "wait 0.1"});
    const FaceSlot& eyes = util_ItemInfo::face(ItemType::eye);
    const std::string skin = hex(util_ItemInfo::face(ItemType::skin).Color1);
    auto expected = [&] {
        std::vector<std::string> out{skin};
        for (int k = 1; k <= 4; ++k) out.push_back(hex(eyes.color(k)));
        return out;
    };
    EXPECT_EQ(layerTints("item_410001"), expected());
    run({"tap m_colorBtn3", "pick-color m_colorPicker 40 120 220"});
    EXPECT_EQ(hex(eyes.color(3)), "#2878DC");
    EXPECT_EQ(layerTints("item_410001"), expected());

    // The mouth's first two layers take the lip colours crossed.
    run({"tap selectMode2", "wait 0.1"});
    const FaceSlot& lips = util_ItemInfo::face(ItemType::mouth);
    EXPECT_EQ(layerTints("item_400000"),
              (std::vector<std::string>{skin, hex(lips.color(2)), hex(lips.color(1)), hex(lips.color(3))}));
}

} // namespace
} // namespace brastel::testing
