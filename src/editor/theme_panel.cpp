#include "editor/theme_panel.h"

#include <algorithm>
#include <string>

#include "core/color_rgba.h"
#include "core/ui_sprites.h"
#include "editor/back_color_panel.h"
#include "editor/design_history.h"
#include "editor/editor_sheet.h"
#include "editor/go_main.h"
#include "platform/i18n.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_view.h"
#include "platform/util.h"
#include "widgets/editor_look.h"

namespace ui = brastel::ui;
namespace ed = brastel::editor;
namespace sprites = brastel::ui_sprites;
using namespace brastel::editor_look;

namespace {

// Rows of the panel, in canvas units from the screen centre: it lies over
// the part editor, as the background panel does, so the figure stays in view.
constexpr float kHintY = -262;
constexpr float kRow1Y = -450;
constexpr float kRow2Y = -745;
constexpr int kPerRow = 5;
constexpr float kCellStep = 206;
constexpr ui::Vec2 kCell{192, 276};
constexpr ui::Vec2 kShield{176, 176};
constexpr ui::Rgba kCellTint{0.22f, 0.20f, 0.30f, 1};

// One theme's cell: its shield, the plate halves in the two plate shades
// under the trim and the ornament, and its name below.
ui::ButtonView* addCell(ui::View& panel, const ed::OutfitTheme& theme) {
    auto* cell = panel.emplace<ui::ButtonView>("theme_" + std::string(theme.name), kCell);
    cell->setBackground(sprites::kCellBack, kCellTint)->setSize(kCell.x, kCell.y);
    const struct {
        const char* name;
        std::string_view sprite;
        const Color& colour;
    } layers[] = {
        {"m_plateImg", sprites::kThemePlate, theme.plate},
        {"m_plate2Img", sprites::kThemePlate2, theme.plate2},
        {"m_trimImg", sprites::kThemeTrim, theme.trim},
        {"m_ornamentImg", sprites::kThemeOrnament, theme.ornament},
    };
    for (const auto& l : layers) {
        auto* img = cell->emplace<ui::ImageView>(l.name, l.sprite, brastel::toRgba(l.colour));
        img->setSize(kShield.x, kShield.y);
        img->setPosition(0, 30);
    }
    auto* word = cell->emplace<ui::TextView>("m_themeName", std::string(theme.label), 36, kWhite);
    word->setPosition(0, -96);
    return cell;
}

} // namespace

obj_themePanel::obj_themePanel(std::function<void(const ed::OutfitTheme&)> onTheme)
    : View("obj_themePanel"), m_onTheme(std::move(onTheme)) {
    build();
    hide();
}

void obj_themePanel::build() {
    buildEditorSheet(*this, N_("Outfit themes"), -250, "hidePanl", [this] { hidePanl(); });
    auto* hint = emplace<ui::TextView>("m_hint", "Tap a theme to recolour all the armour; undo steps back", 34,
                                       ui::Rgba{0.80f, 0.78f, 0.86f, 1});
    hint->setPosition(0, kHintY);

    const auto themes = ed::outfitThemes();
    for (size_t i = 0; i < themes.size(); ++i) {
        const ed::OutfitTheme& theme = themes[i];
        ui::ButtonView* cell = addCell(*this, theme);
        const size_t col = i % kPerRow, row = i / kPerRow;
        cell->setPosition(-kCellStep * (kPerRow - 1) / 2 + kCellStep * float(col), row == 0 ? kRow1Y : kRow2Y);
        cell->onPress = [this, &theme] {
            util::showAppXLog("theme " + std::string(theme.name));
            if (m_onTheme) m_onTheme(theme);
        };
        m_cells.push_back(cell);
    }
}

void obj_themePanel::openPanel() { show(); }
void obj_themePanel::hidePanl() { hide(); }

void ed::wearTheme(go_Main& c, const OutfitTheme& theme) {
    auto& history = DesignHistory::instance();
    // A change still pending stays its own step, so one undo takes back
    // exactly this theme.
    history.record();
    util_ItemInfo::restore(applyTheme(util_ItemInfo::snapshot(), theme));
    history.record();
    c.showReplacedDesign();
}

void ed::addThemePanel(go_Main& c, Scene& scene) {
    ui::View& root = scene.root();
    const size_t at = c.indexBelowMessages();
    auto* panel = root.add(std::make_unique<obj_themePanel>([&c](const OutfitTheme& t) { wearTheme(c, t); }));
    panel->setSiblingIndex(at);
    // The editor keeps to the bottom edge of tall screens; the panel covers it there.
    scene.addLayoutHandler([panel, &c](ui::Vec2) { c.placeOverEditor(*panel); });
    c.addMenuButton(go_Main::MenuColumn::Left, "onTheme", "ui/theme", "themes", [&c, panel] {
        // One panel over the editor at a time.
        if (c.m_obj_backColorPanel) c.m_obj_backColorPanel->hidePanel();
        panel->openPanel();
    });
}
