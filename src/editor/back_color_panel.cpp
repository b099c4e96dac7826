/*
 * Lets the user choose the scene's background: a colour, a pattern over it with its own tint, or
 * transparency. The panel adds the two backdrop images to the scene's layers and keeps raw
 * pointers to them, so they must outlive it. The images' tints are the state everything follows:
 * the pickers start from them and write to them, and the pattern buttons are repainted from them
 * after each change. Choosing a button goes through doSelectItem(), which switches the views and
 * moves the mark.
 */
#include "editor/back_color_panel.h"

#include <string>

#include "core/msg_panel.h"
#include "core/ui_sprites.h"
#include "editor/editor_sheet.h"
#include "editor/go_main.h"
#include "editor/select_back_ptn_btn.h"
#include "figure/figure_stage.h"
#include "platform/i18n.h"
#include "platform/ui/button_view.h"
#include "platform/ui/text_view.h"
#include "platform/util.h"
#include "widgets/editor_look.h"

namespace ui = brastel::ui;
namespace sprites = brastel::ui_sprites;
using namespace brastel::editor_look;

namespace {

// Rows of the panel, in canvas units from the screen centre (it lies over
// the part editor, so the figure and its background stay in view above).
constexpr float kPatternRow1Y = -305;
constexpr float kPatternRow2Y = -468;
constexpr float kPickerLabelY = -562;
// Each picker reaches down to the bottom edge; narrow as they are, their
// recent colours take two rows under the hex field.
constexpr ui::Vec2 kPickerSize{500, 365};
constexpr float kPickerY = -772;
// The pickers are 500 wide, so centres at -262 and 262 leave a gap of 24 between them.
constexpr float kPickerX = 262;
constexpr int kPatternsPerRow = 9;
constexpr float kPatternStep = 116;

std::vector<ui::Rgba> colourPresets() {
    return {{0.05f, 0.05f, 0.08f, 1}, {0.10f, 0.14f, 0.36f, 1}, {0.33f, 0.16f, 0.45f, 1},
            {0.45f, 0.10f, 0.16f, 1}, {0.12f, 0.36f, 0.24f, 1}, {0.96f, 0.94f, 0.90f, 1}};
}
std::vector<ui::Rgba> patternPresets() {
    return {{1, 1, 1, 1}, {0.95f, 0.78f, 0.30f, 1}, {1.0f, 0.62f, 0.76f, 1},
            {0.55f, 0.78f, 1.0f, 1}, {0.62f, 0.50f, 0.90f, 1}, {0.05f, 0.05f, 0.08f, 1}};
}

} // namespace

obj_backColorPanel::obj_backColorPanel(ui::View& layers, ui::View* toumeiImg)
    : View("obj_backColorPanel"), m_toumeiImg(toumeiImg) {
    // The scene's first background: the colour layer, then the pattern.
    brastel::figure_stage::addBackdrop(layers);
    // Relies on addBackdrop() appending the colour image and then the pattern image as the last
    // two children. The casts are unchecked, so a change to that order or to those types must be
    // matched here.
    const auto& added = layers.children();
    m_backImg = static_cast<ui::ImageView*>(added[added.size() - 2].get());
    m_backImg2 = static_cast<ui::ImageView*>(added.back().get());
    m_obj_backImg = m_backImg;
    m_obj_backImg2 = m_backImg2;
    m_patternID = brastel::figure_stage::kBackdropPattern;
    build();
    hide();
}

void obj_backColorPanel::build() {
    buildEditorSheet(*this, N_("Background"), -300, "hidePanel", [this] { hidePanel(); });

    std::vector<int32_t> ids{kTransparentID};
    for (int n = 0; n < sprites::kBackPatternCount; ++n) ids.push_back(sprites::kFirstBackPattern + n);
    for (size_t i = 0; i < ids.size(); ++i) {
        auto* b = emplace<pref_selectBackPtnBtn>(ids[i], [this](int32_t id) { doSelectItem(id); });
        // Nine buttons fill a row, centred on 0: x runs from -464 to 464 in steps of 116. The
        // transparent choice and 16 patterns make 17, so the last one (i = 16) falls in row 1,
        // column 7, at x = 348. Any row after the first gets the second row's height, so more than
        // 18 buttons would overlap.
        const size_t col = i % kPatternsPerRow, row = i / kPatternsPerRow;
        b->setPosition(-kPatternStep * (kPatternsPerRow - 1) / 2 + kPatternStep * float(col),
                       row == 0 ? kPatternRow1Y : kPatternRow2Y);
        m_buttons.push_back(b);
    }

    auto* word1 = emplace<ui::TextView>("m_colorWord", "Colour", 34, kWhite);
    word1->setPosition(-kPickerX, kPickerLabelY);
    auto* word2 = emplace<ui::TextView>("m_patternWord", "Pattern colour", 34, kWhite);
    word2->setPosition(kPickerX, kPickerLabelY);
    m_colorPicker = emplace<ui::ColorPicker>("m_backColorPicker", kPickerSize);
    m_colorPicker->setPosition(-kPickerX, kPickerY);
    m_colorPicker->setPresets(colourPresets());
    // The handlers are connected only in start(), so setting the first colour here cannot run
    // doColorPick() while the panel is still being built.
    m_colorPicker->setColor(m_backImg->tint());
    m_colorPicker2 = emplace<ui::ColorPicker>("m_backColorPicker2", kPickerSize);
    m_colorPicker2->setPosition(kPickerX, kPickerY);
    m_colorPicker2->setPresets(patternPresets());
    m_colorPicker2->setColor(m_backImg2->tint());

    paintButtons();
    markChosen(m_patternID);
}

void obj_backColorPanel::start() {
    m_colorPicker->onChange = [this](ui::Rgba) { doColorPick(); };
    m_colorPicker2->onChange = [this](ui::Rgba) { doColorPick2(); };
}

void obj_backColorPanel::openPanel() {
    // The pickers are connected the first time the panel is active.
    if (!m_started) {
        m_started = true;
        start();
    }
    show();
}

void obj_backColorPanel::hidePanel() { hide(); }

void obj_backColorPanel::doColorPick() {
    m_backImg->setTint(m_colorPicker->color());
    paintButtons();
}

void obj_backColorPanel::doColorPick2() {
    m_backImg2->setTint(m_colorPicker2->color());
    paintButtons();
}

void obj_backColorPanel::doSelectItem(int32_t itemID) {
    util::showAppXLog("doSelectItem " + std::to_string(itemID));
    if (itemID == kTransparentID) {
        // These are the same two views as m_backImg and m_backImg2. Hiding them keeps their tints,
        // and the pickers go on changing those, so a colour picked while transparent shows once a
        // pattern is chosen. m_patternID keeps the last real pattern.
        m_obj_backImg->hide();
        m_obj_backImg2->hide();
        if (m_toumeiImg) m_toumeiImg->show();
        m_istoumei = true;
    } else {
        m_obj_backImg->show();
        m_obj_backImg2->show();
        if (m_toumeiImg) m_toumeiImg->hide();
        m_backImg2->setSprite(sprites::backPatternPath(itemID));
        m_patternID = itemID;
        m_istoumei = false;
    }
    // Marks by the chosen ID, not by m_patternID, which does not change for the transparent
    // choice.
    markChosen(itemID);
}

void obj_backColorPanel::markChosen(int32_t itemID) {
    for (pref_selectBackPtnBtn* b : m_buttons) b->setChosen(b->itemID() == itemID);
}

void obj_backColorPanel::paintButtons() {
    for (pref_selectBackPtnBtn* b : m_buttons) b->showColours(m_backImg->tint(), m_backImg2->tint());
}

void brastel::editor::addBackgroundPanel(go_Main& c, Scene& scene) {
    ui::View& root = scene.root();
    // Over the editor and below the message panels.
    const size_t at = c.indexBelowMessages();
    auto* panel = root.add(std::make_unique<obj_backColorPanel>(*c.m_backdrop, c.m_toumeiImg));
    panel->setSiblingIndex(at);
    c.m_obj_backColorPanel = panel;
}
