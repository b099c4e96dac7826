/*
 * Runs the part of the screen where one slot of the figure is edited at a time. m_selectMode holds
 * the shown slot and m_nowColorMode the chosen colour, counted from 1; the refresh methods read
 * them, so both are set before the strip, buttons and picker are brought up to date. A pick goes
 * through doSelect, a picker change through doColorPick and a step press through step; they change
 * the live design and leave drawing to the figure panel. The constructor only builds the views:
 * start fills them for the first slot, and walkTo changes slot afterwards.
 */
#include "editor/select_panel.h"

#include <algorithm>
#include <string>

#include "core/color_rgba.h"
#include "core/item_sort.h"
#include "core/msg_panel.h"
#include "core/ui_sprites.h"
#include "editor/editor_buttons.h"
#include "editor/slot_lock_button.h"
#include "figure/armor_panel.h"
#include "figure/jewel_rules.h"
#include "platform/i18n.h"
#include "platform/ui/draw_tree.h"
#include "platform/util.h"
#include "shared/select_item_panel.h"
#include "widgets/step_bar.h"

namespace ui = brastel::ui;
namespace ed = brastel::editor;
using namespace brastel::editor_look;
using brastel::fromRgba;
using brastel::toRgba;

namespace {

// Rows of the editor area, in canvas units from the screen centre.
constexpr float kAreaTop = -120;
// Outside the jewel slot the step row belongs to the slot's own buttons, so
// the jewel controls float just above the editor while a jewel is selected.
constexpr float kJewelBarFloatY = kAreaTop + 70;
// Shared by the slot title and the Back, Next and View buttons, so they stay on one line.
constexpr float kTitleY = -180;
constexpr float kStripY = -330;
// Besides the colour buttons this row holds the jewel count, Face and Erase, and in erase mode the
// Done button.
constexpr float kColourRowY = -488;
constexpr float kStepRowY = -612;
// The picker takes the rest down to the bottom edge: square, presets, then
// hex field, eyedropper and recent colours.
constexpr ui::Vec2 kPickerSize{1010, 268};
constexpr float kPickerY = -821;

// The step row, in the order the buttons are built; every step repeats while
// its button is held.
constexpr brastel::widgets::StepButtonSpec kStepButtons[] = {
    {"m_zoomBtn", "ui/zoom_in", N_("bigger"), ed::Step::Zoom},
    {"m_pannBtn", "ui/zoom_out", N_("smaller"), ed::Step::Pann},
    {"m_zoomBtnH", "ui/zoom_in", N_("taller"), ed::Step::ZoomH},
    {"m_pannBtnH", "ui/zoom_out", N_("shorter"), ed::Step::PannH},
    {"m_zoomBtnW", "ui/zoom_in", N_("wider"), ed::Step::ZoomW},
    {"m_pannBtnW", "ui/zoom_out", N_("narrower"), ed::Step::PannW},
    {"m_lRoBtn", "ui/rotate_left", N_("turn"), ed::Step::RotateLeft, N_("turn left")},
    {"m_rLoBtn", "ui/rotate_right", N_("turn"), ed::Step::RotateRight, N_("turn right")},
    {"m_leftBtn", "ui/left", N_("left"), ed::Step::Left},
    {"m_upBtn", "ui/up", N_("up"), ed::Step::Up},
    {"m_downBtn", "ui/down", N_("down"), ed::Step::Down},
    {"m_rightBtn", "ui/right", N_("right"), ed::Step::Right},
};

// A plain rectangle of one colour: drawn without a texture, which the
// software renderer fills several times faster than a stretched picture.
class FillView final : public ui::View {
public:
    FillView(std::string name, ui::Rgba colour) : View(std::move(name)), m_colour(colour) {}
    const char* typeName() const override { return "Fill"; }
    void drawSelf(const ui::DrawState& state) const override {
        // The rectangle is read at draw time, so a later resize of the view needs no update here.
        ui::drawSpriteQuad(state, *this, nullptr, localRect(), m_colour);
    }

private:
    ui::Rgba m_colour;
};

// Returns the untranslated text: N_ only marks it for translation, and updateSlotTitle passes the
// result through tr. A new slot code needs a case here to get a title.
const char* slotTitle(int32_t code) {
    switch (code) {
    case 200: return N_("Inner garment 1");
    case 201: return N_("Inner garment 2");
    case 202: return N_("Front hair");
    case 203: return N_("Back hair");
    case 1: return N_("Chest plate");
    case 2: return N_("Waist plate");
    case 3: return N_("Left shoulder");
    case 4: return N_("Right shoulder");
    case 5: return N_("Left upper arm");
    case 6: return N_("Right upper arm");
    case 7: return N_("Left elbow");
    case 8: return N_("Right elbow");
    case 9: return N_("Left forearm");
    case 10: return N_("Right forearm");
    case 11: return N_("Leg plates");
    case 12: return N_("Helmet");
    case 13: return N_("Left hand item");
    case 14: return N_("Right hand item");
    case 100: return N_("Jewels");
    default: return "";
    }
}

// Builds one button of the title row. The parent owns it; the returned pointer is only for
// showing, hiding and placing it later.
ui::ButtonView* navButton(ui::View& parent, const char* name, const char* icon, const char* word, float x,
                          std::function<void()> press) {
    auto* b = parent.emplace<ui::ButtonView>(name, ui::Vec2{230, 96});
    b->setBackground(brastel::ui_sprites::kButtonBack, kNavTint)->setSize(230, 96);
    b->setIcon(icon, kWhite, {52, 52})->setPosition(-70, 0);
    // The word has the room right of the icon, so a longer one is fitted
    // there instead of reaching past the button.
    b->setLabel(word, 40, kWhite)->setPosition(26, 0);
    b->label()->setSize(176, 96);
    b->setPosition(x, kTitleY);
    b->onPress = std::move(press);
    return b;
}

} // namespace

obj_selectPanel::obj_selectPanel(obj_armorPanel* armorPanel, obj_msgPanel* msgPanel, ui::Scheduler* scheduler)
    : View("obj_selectPanel"), m_armorPanel(armorPanel), m_msgPanel(msgPanel), m_scheduler(scheduler) {
    build();
}

// Defined here because the header only forward-declares StepBar, and the unique_ptr member needs
// the complete type to destroy it.
obj_selectPanel::~obj_selectPanel() = default;

// Creates the views once. The area comes first so that the later siblings lie over it, and the
// title comes before the lock button that takes it as an argument.
void obj_selectPanel::build() {
    auto* area = emplace<FillView>("m_area", kAreaTint);
    m_area = area;
    // As wide as the editor's column: on wider screens the background shows
    // beside it, as it does beside the figure.
    setPlace(brastel::editor_look::EditorPlace::Sheet);
    // Pressing the area between buttons must not reach the figure behind it.
    area->setBlocksInput(true);

    m_slotTitle = emplace<ui::TextView>("m_slotTitle", "", 38, kWhite);
    m_slotTitle->setBold(true);
    m_slotTitle->setPosition(0, kTitleY);
    // The lock button copies the title's colour when constructed and gives it back for unlocked
    // slots, so the title's normal colour has to be set before this line.
    m_lockBtn = emplace<SlotLockButton>(m_slotTitle);
    m_backBtn = navButton(*this, "m_backBtn", "ui/back", "Back", -405, [this] { onBackBtn(); });
    m_nextBtn = navButton(*this, "m_nextBtn", "ui/next", "Next", 405, [this] { onNextBtn(); });
    // View stands at the same x as Next, so the two must not be shown together; showControlsGroup
    // shows View for the jewel group and Next for the others.
    m_previewBtn = navButton(*this, "m_previewBtn", "ui/preview", "View", 405, [this] {
        if (m_onPreview) m_onPreview();
    });

    m_scroll = emplace<ui::ScrollView>("m_strip", ui::Vec2{1048, 172}, ui::ScrollAxis::Horizontal);
    m_scroll->setPosition(0, kStripY);
    // The scroll view takes over the grid, and m_grid remains as a plain pointer into it.
    auto grid = std::make_unique<ui::GridView>("m_grid");
    grid->setCellSize({pref_selectItemPanel::kCellSide, pref_selectItemPanel::kCellSide});
    grid->setSpacing({10, 10});
    grid->setPadding(8);
    m_grid = m_scroll->setContent(std::move(grid));

    // Holds the colour buttons, jewel count, step buttons and picker, so erase mode can hide them
    // all with one call. Face, Erase and the title row are children of the panel itself and have
    // to be hidden one by one.
    m_moveBtnPanelbtnPanel = emplace<ui::View>("m_moveBtnPanelbtnPanel");
    ui::View& bar = *m_moveBtnPanelbtnPanel;
    // The buttons land at x -440, -316 and -192. Arrays count from 0, but the number handed to the
    // button, like m_nowColorMode, counts from 1.
    for (int k = 0; k < 3; ++k) {
        const ColourButton c = colourButton(bar, k + 1, {-440 + 124.0f * float(k), kColourRowY});
        m_colorBtnWaku[k] = c.frame;
        m_img_colorBtn[k] = c.swatch;
        m_colorBtn[k] = c.button;
    }
    m_colorBtn[0]->onPress = [this] { onColorBtn1(); };
    m_colorBtn[1]->onPress = [this] { onColorBtn2(); };
    m_colorBtn[2]->onPress = [this] { onColorBtn3(); };

    m_jewelCount = bar.emplace<ui::TextView>("m_cntText", "0 / 60", 44, kWhite);
    m_jewelCount->setPosition(-10, kColourRowY);

    // Presses reach the design through step(). The position set here is provisional, since
    // layoutStepButtons arranges the row for each slot.
    m_stepBar = std::make_unique<brastel::widgets::StepBar>(bar, kStepButtons, m_scheduler);
    m_stepBar->onStep = [this](ed::Step s) { step(s); };
    for (const brastel::widgets::StepButtonSpec& b : kStepButtons) m_stepBar->button(b.step)->setPosition(0, kStepRowY);

    // onChange is left unset until StartSub, so nothing the picker reports during the scene's
    // start is written to the design.
    m_colorPicker = bar.emplace<ui::ColorPicker>("m_colorPicker", kPickerSize);
    m_colorPicker->setPosition(0, kPickerY);

    m_bodyColBtn = emplace<ui::ButtonView>("m_bodyColBtn", ui::Vec2{180, 104});
    m_bodyColBtn->setBackground(brastel::ui_sprites::kButtonBack, kNavTint)->setSize(180, 104);
    m_bodyColBtn->setIcon("ui/face", kWhite, {56, 56})->setPosition(-48, 0);
    m_bodyColBtn->setLabel("Face", 36, kWhite)->setPosition(30, 0);
    m_bodyColBtn->label()->setSize(116, 104);
    m_bodyColBtn->setPosition(260, kColourRowY);
    // The hook is looked up at the press, so the scene may set it any time after construction.
    m_bodyColBtn->onPress = [this] {
        if (m_onFace) m_onFace();
    };

    m_syoukyoBtn = emplace<ui::ButtonView>("m_syoukyoBtn", ui::Vec2{180, 104});
    m_syoukyoBtn->setBackground(brastel::ui_sprites::kButtonBack, ui::Rgba{0.70f, 0.25f, 0.28f, 1})->setSize(180, 104);
    m_syoukyoBtn->setIcon("ui/erase", kWhite, {56, 56})->setPosition(-50, 0);
    m_syoukyoBtn->setLabel("Erase", 36, kWhite)->setPosition(30, 0);
    m_syoukyoBtn->label()->setSize(116, 104);
    m_syoukyoBtn->setPosition(440, kColourRowY);
    m_syoukyoBtn->onPress = [this] { onSyoukyo(); };
    m_syoukyoBtn->hide();

    // Erase mode: only the way out and a hint stay in the editor area.
    m_syoukyoBtn2 = emplace<ui::ButtonView>("m_syoukyoBtn2", ui::Vec2{320, 110});
    m_syoukyoBtn2->setBackground(brastel::ui_sprites::kButtonBack, kAccentTint)->setSize(320, 110);
    m_syoukyoBtn2->setIcon("ui/ok", ui::Rgba{0.15f, 0.12f, 0.2f, 1}, {60, 60})->setPosition(-100, 0);
    m_syoukyoBtn2->setLabel("Done", 46, ui::Rgba{0.15f, 0.12f, 0.2f, 1})->setPosition(30, 0);
    m_syoukyoBtn2->setPosition(0, kColourRowY);
    // The hint is a child of the Done button, so it appears and disappears with it and its
    // position is relative to it: -821 - (-488) = -333 puts it level with the picker.
    auto* hint = m_syoukyoBtn2->emplace<ui::TextView>("m_syoukyoHint",
                                                     "Drag a jewel into the red strip\nand let go to remove it", 40,
                                                     kWhite);
    // Below the jewel controls, where the picker is in the other modes.
    hint->setPosition(0, kPickerY - kColourRowY);
    m_syoukyoBtn2->onPress = [this] { onSyoukyo2(); };
    m_syoukyoBtn2->hide();

    // The jewel controls come from the figure panel, which acts on them.
    if (m_armorPanel) {
        // This panel owns the controls from here on, while the figure panel gets plain pointers to
        // them and to the jewel count through setJewelViews.
        m_moveBtnPanel = add(m_armorPanel->makeJewelControls());
        // Index 0 places the backing before the controls, so it is drawn beneath them. The extra
        // 24 by 20 units leave a margin of 12 at the sides and 10 above and below.
        ui::View* backing = m_moveBtnPanel->addChild(
            std::make_unique<FillView>("m_moveBtnBack", ui::Rgba{0.10f, 0.09f, 0.14f, 0.85f}), 0);
        backing->setSize(m_moveBtnPanel->size().x + 24, m_moveBtnPanel->size().y + 20);
        m_moveBtnPanel->setPosition(0, kJewelBarFloatY);
        m_moveBtnPanel->hide();
        m_armorPanel->setJewelViews(m_moveBtnPanel, m_jewelCount);
    }
    setStepButtonsVisible(false);
    m_previewBtn->hide();
}

// Returns the catalogue cells in strip order. The cast leaves out the spacer that setViewItem
// appends. The pointers last only until delViewItem destroys the grid's children, so fetch them
// afresh after a rebuild.
std::vector<pref_selectItemPanel*> obj_selectPanel::cells() const {
    std::vector<pref_selectItemPanel*> out;
    for (const auto& c : m_grid->children()) {
        if (auto* cell = dynamic_cast<pref_selectItemPanel*>(c.get())) out.push_back(cell);
    }
    return out;
}

// m_selectMode has to be set first, because the strip, the colour buttons and the controls are all
// chosen from it.
void obj_selectPanel::start() {
    m_selectMode = 200;
    setViewItem();
    const LayerSlot& l = util_ItemInfo::layer(200);
    doSelect(l.ImgID, 200, l.colorType, 1.0f);
    showControlsGroup();
    updateSlotTitle(m_selectMode);
    if (m_scheduler) {
        // Without a scheduler there is nothing to wait on, so the picker is connected at once.
        m_scheduler->after(0.1, owner(), [this] { StartSub(); });
    } else {
        StartSub();
    }
}

void obj_selectPanel::StartSub() {
    util::showAppXLog("StartSub");
    m_colorPicker->onChange = [this](ui::Rgba) { doColorPick(); };
}

// Needs m_area, so build calls it only after creating the backdrop.
void obj_selectPanel::setPlace(brastel::editor_look::EditorPlace place) {
    brastel::editor_look::shapeArea(*m_area, place, kAreaTop, ui::kReferenceCanvas.x);
}

void obj_selectPanel::showPanel() { show(); }
void obj_selectPanel::hidePanel() { hide(); }

// Rebuilds the strip for m_selectMode. Artwork is released while the old cells still exist, so
// what they show can go only at a later release, such as the one at the end of doSelect.
void obj_selectPanel::setViewItem() {
    if (m_sprites) m_sprites->releaseUnused();
    delViewItem();
    const auto table = util_ItemSort::tableFor(m_selectMode);
    for (size_t i = 0; i < table.size(); ++i) {
        // doSelect has already drawn the figure when partEdited runs, so a second draw is needed
        // only if the hook changed a linked part as well.
        auto* cell = m_grid->emplace<pref_selectItemPanel>();
        cell->setInfo(
            table[i], int32_t(i), m_selectMode,
            [this](const ItemPick& p) {
                doSelect(p.itemID, p.itemType, p.colorType, p.defaultScale);
                if (partEdited(p.itemType)) m_armorPanel->showPanel();
            },
            m_bonusLock);
    }
    // An empty place of one cell's size ends the strip. Being a plain view, it is neither marked
    // nor counted by cells().
    m_grid->emplace<ui::View>("spacer")->setSize(pref_selectItemPanel::kCellSide, pref_selectItemPanel::kCellSide);
    m_grid->setConstraint(ui::GridConstraint::FixedColumnCount, ed::stripConstraintCount(m_selectMode));
    // The layout gives the grid its new content size, which clampContent needs; only then is the
    // strip put back to its start.
    m_grid->layout();
    m_scroll->clampContent();
    m_scroll->setScrollFraction(0);
}

void obj_selectPanel::delViewItem() { m_grid->destroyChildren(); }

void obj_selectPanel::offSelectWaku() {
    for (pref_selectItemPanel* c : cells()) c->setSelect(false);
}

// Applies a catalogue pick. For a part slot it replaces the slot's part and marks the matching
// cells; for the jewel slot every call adds another jewel, so it must not be used just to refresh
// that slot.
void obj_selectPanel::doSelect(int32_t itemID, int32_t itemType, int32_t itemColortype, float defaultscale) {
    offSelectWaku();
    int32_t jewelId = 0;
    if (itemType == ItemType::jewel) {
        // The limit is checked before adding, so the list does not grow past MAXItemCnt through
        // this path. When it is full, a message opens if there is a message panel, and the id
        // stays 0.
        if (int(util_ItemInfo::g_listJewel.size()) < util_ItemInfo::MAXItemCnt) {
            // The new jewel's colour is worked out from the first colour button and the colour
            // beneath the jewel, then kept in g_jewelColor1 as the current jewel colour.
            const Color colour = brastel::jewel::newJewelColour(fromRgba(m_img_colorBtn[0]->tint()),
                                                                m_armorPanel->colourUnderNewJewel());
            util_ItemInfo::g_jewelColor1 = colour;
            jewelId = m_armorPanel->addJewel(itemID, itemColortype, defaultscale, colour);
        } else {
            if (m_msgPanel) m_msgPanel->openPanl("item full");
            jewelId = 0;
        }
    } else {
        ed::applyPartPick(itemType, itemID, itemColortype, defaultscale);
        for (pref_selectItemPanel* c : cells()) {
            if (c->m_itemID == itemID) c->setSelect(true);
        }
    }
    m_ColorMode = itemColortype;
    // The new part may have fewer colours than the last one, so the choice returns to the first,
    // which setColorBtn shows for every slot.
    m_nowColorMode = 1;
    setColorBtn();
    m_armorPanel->showPanel();
    if (itemType == ItemType::jewel) m_armorPanel->setCurrenJWItem(jewelId);
    setBtnColor();
    if (m_sprites) m_sprites->releaseUnused();
}

// Shows as many buttons as the slot has colours: type 1 gives one, 2 gives two and 3 gives all
// three. The frame follows m_nowColorMode without checking it against that number, so callers that
// change slot or part reset the choice to 1 first.
void obj_selectPanel::setColorBtn() {
    m_colorBtn[1]->hide();
    m_colorBtn[2]->hide();
    for (ui::View* w : m_colorBtnWaku) w->hide();
    m_ColorMode = ed::slotColorType(m_selectMode);
    if (m_ColorMode > 1) m_colorBtn[1]->show();
    if (m_ColorMode > 2) m_colorBtn[2]->show();
    m_colorBtn[0]->show();
    if (m_nowColorMode >= 1 && m_nowColorMode <= 3) m_colorBtnWaku[m_nowColorMode - 1]->show();
}

void obj_selectPanel::setBtnColor() {
    for (int k = 1; k <= 3; ++k) {
        // slotColor gives null for a colour it has none for; that button then keeps its earlier
        // tint.
        if (const Color* c = ed::slotColor(m_selectMode, k)) m_img_colorBtn[k - 1]->setTint(toRgba(*c));
    }
    showChosenColour();
    showSlotColours();
}

void obj_selectPanel::showSlotColours() {
    // Every cell shows its part as the pick would draw it: in the slot's
    // colours now, each layer tinted as the figure tints it.
    showStripColours(cells(), [this](int k) { return ed::slotColor(m_selectMode, k); });
}

void obj_selectPanel::showChosenColour() {
    // The picker shows the colour it is about to change: that of the chosen
    // colour button, whatever changed the buttons (a slot, a pick, a load).
    if (m_nowColorMode >= 1 && m_nowColorMode <= 3) m_colorPicker->setColor(m_img_colorBtn[m_nowColorMode - 1]->tint());
}

void obj_selectPanel::showJewelColour(const structJewel& jewel) {
    // In the jewel slot the picker tints the selected jewel, so a selection
    // shows that jewel's own colour on the button and in the picker.
    if (m_selectMode != ItemType::jewel) return;
    // Colour 1 has to be the chosen one: the jewel's colour goes onto the first button,
    // showChosenColour copies the chosen button into the picker, and doColorPick updates
    // g_jewelColor1 only for colour 1.
    m_nowColorMode = 1;
    setColorBtn();
    m_img_colorBtn[0]->setTint(toRgba(jewel.itemColor1));
    showChosenColour();
}

void obj_selectPanel::onColorBtn1() { chooseColourButton(1); }
void obj_selectPanel::onColorBtn2() { chooseColourButton(2); }
void obj_selectPanel::onColorBtn3() { chooseColourButton(3); }

// Moves the choice only; no colour in the design changes. The button's tint is what the picker
// then takes over.
void obj_selectPanel::chooseColourButton(int32_t k) {
    m_nowColorMode = k;
    setColorBtn();
    showChosenColour();
}

void obj_selectPanel::refreshSlot() {
    // A loaded design changes every part at once: the strip's mark, the
    // number of colour buttons and their colours follow the slot's new part.
    offSelectWaku();
    // The jewel slot has no single current part to mark, so its cells stay unmarked. For the
    // others, marking comes before scrolling, because scrollToSelected looks for the marked cell.
    if (m_selectMode != ItemType::jewel) {
        const int32_t id = ed::currentPart(m_selectMode).itemID;
        for (pref_selectItemPanel* c : cells())
            if (c->m_itemID == id) c->setSelect(true);
        scrollToSelected();
    }
    m_nowColorMode = 1;
    setColorBtn();
    setBtnColor();
}

// Takes the picker's colour to the chosen button and to whatever the slot edits: the chosen colour
// of an armour part, the single colour of a layer, or the jewels.
void obj_selectPanel::doColorPick() {
    const ui::Rgba picked = m_colorPicker->color();
    const Color c = fromRgba(picked);
    if (m_nowColorMode >= 1 && m_nowColorMode <= 3) m_img_colorBtn[m_nowColorMode - 1]->setTint(picked);
    if (ItemType::isArmor(m_selectMode)) {
        util_ItemInfo::armor(m_selectMode).color(m_nowColorMode) = c;
        // Runs before the strip and figure are redrawn below, so a linked part changed by the hook
        // is drawn too. Its result can be ignored because the figure is redrawn in either case.
        partEdited(m_selectMode);
    } else if (ItemType::isLayer(m_selectMode) && m_nowColorMode == 1) {
        util_ItemInfo::layer(m_selectMode).color = c;
    }
    // In the jewel slot the colour is kept for the next jewel and passed to the figure panel,
    // which does the rest; the strip is not retinted.
    if (m_selectMode == ItemType::jewel) {
        if (m_nowColorMode == 1) util_ItemInfo::g_jewelColor1 = c;
        m_armorPanel->doColor(c);
        return;
    }
    showSlotColours();
    m_armorPanel->showPanel();
}

void obj_selectPanel::setStepButtonsVisible(bool visible) { m_stepBar->setVisible(visible); }

void obj_selectPanel::layoutStepButtons() {
    // The shown step buttons sit in one centred row.
    using S = ed::Step;
    m_stepBar->layoutRow({S::RotateLeft, S::RotateRight, S::Zoom, S::Pann, S::ZoomW, S::PannW, S::ZoomH, S::PannH,
                          S::Left, S::Up, S::Down, S::Right},
                         kStepRowY);
}

// Picks the controls for the slot's group. No step buttons are shown for the jewel group, so it
// relies on them having been hidden beforehand, as walkTo does.
void obj_selectPanel::showControlsGroup() {
    using ed::ControlsGroup;
    const ControlsGroup g = ed::controlsGroupOf(m_selectMode);
    m_backBtn->setVisible(m_selectMode != ed::kSlotWalk.front());
    m_nextBtn->setVisible(g != ControlsGroup::Jewel);
    m_previewBtn->setVisible(g == ControlsGroup::Jewel);
    using S = ed::Step;
    if (g == ControlsGroup::Centre) {
        m_stepBar->show({S::ZoomW, S::PannW, S::ZoomH, S::PannH, S::Up, S::Down});
    } else if (g == ControlsGroup::Paired) {
        m_stepBar->show({S::RotateLeft, S::RotateRight, S::Zoom, S::Pann, S::Up, S::Down, S::Left, S::Right});
    }
    layoutStepButtons();
    m_syoukyoBtn->setVisible(g == ControlsGroup::Jewel);
    m_jewelCount->setVisible(g == ControlsGroup::Jewel);
}

// Shows another slot from any state, erase mode included: it first undoes what erase mode hid and
// hides what depends on the slot, then sets m_selectMode, rebuilds the strip and lets
// showControlsGroup bring back the buttons that fit.
void obj_selectPanel::walkTo(int32_t code) {
    if (m_Indicatorcc) m_Indicatorcc->show();
    m_backBtn->hide();
    m_nextBtn->hide();
    m_previewBtn->hide();
    setStepButtonsVisible(false);
    m_moveBtnPanelbtnPanel->show();
    m_bodyColBtn->show();
    m_syoukyoBtn2->hide();
    m_armorPanel->setEraseMode(false);
    m_nowColorMode = 1;

    m_selectMode = code;
    setViewItem();
    // doSelect would add a jewel here, so only the colour buttons are refreshed. A part slot has
    // its present part applied again with its own colour type and scale, which also marks its cell
    // and redraws the figure.
    if (code == ItemType::jewel) {
        if (m_Indicatorcc) m_Indicatorcc->hide();
        setColorBtn();
    } else {
        const ed::CurrentPart p = ed::currentPart(code);
        doSelect(p.itemID, code, p.colorType, p.scale);
        scrollToSelected();
    }
    showControlsGroup();
    setBtnColor();
    if (m_moveBtnPanel) {
        m_moveBtnPanel->hide();
        // In the jewel slot the step row is free, so the controls go there, at y -612; elsewhere
        // they float at -120 + 70 = -50.
        m_moveBtnPanel->setPosition(0, code == ItemType::jewel ? kStepRowY : kJewelBarFloatY);
    }
    m_armorPanel->offWaku();

    updateSlotTitle(code);
    // Called last, so the hook finds the strip, controls and title already showing the new slot.
    if (m_onSlotShown) m_onSlotShown(code);
}

void obj_selectPanel::updateSlotTitle(int32_t code) {
    // Two lines, so that the longest slot name still fits between Back and Next.
    const auto it = std::find(ed::kSlotWalk.begin(), ed::kSlotWalk.end(), code);
    // The position counts from 1, so the first slot of the walk reads "1 / " and the number of
    // slots. The code has to be in kSlotWalk for the number to mean anything.
    m_slotTitle->setText(std::string(brastel::tr(slotTitle(code))) + "\n" + std::to_string(it - ed::kSlotWalk.begin() + 1) +
                         " / " + std::to_string(ed::kSlotWalk.size()));
    m_lockBtn->showSlot(code);
}

// Centres the first marked cell in the window. Taking a step of 160, a window of 1048 and content
// of 2048, cell 5 wants 800 - 444 = 356 of 1000 units of travel, a fraction of 0.356. Cell 0 wants
// -444, which is clamped to 0.
void obj_selectPanel::scrollToSelected() {
    const auto all = cells();
    for (size_t i = 0; i < all.size(); ++i) {
        // The cell's frame doubles as the selection mark, so setSelect must have run before this.
        if (!all[i]->m_wakuImg->isVisible()) continue;
        const float cell = pref_selectItemPanel::kCellSide + m_grid->spacing().x;
        const float content = m_grid->contentSize().x, window = m_scroll->size().x;
        const float travel = content - window;
        // The whole strip fits in the window; this also keeps the division below from a zero
        // travel.
        if (travel <= 0) return;
        const float wanted = float(i) * cell - (window - cell) / 2;
        m_scroll->setScrollFraction(std::clamp(wanted / travel, 0.0f, 1.0f));
        return;
    }
}

void obj_selectPanel::onNextBtn() {
    util::showAppXLog("onNextBtn");
    // Next and Back stop at the ends of the walk, even when called from code while their button is
    // hidden.
    if (m_selectMode == ed::kSlotWalk.back()) return;
    walkTo(ed::nextSlot(m_selectMode));
}

void obj_selectPanel::onBackBtn() {
    util::showAppXLog("onBackBtn");
    if (m_selectMode == ed::kSlotWalk.front()) return;
    walkTo(ed::prevSlot(m_selectMode));
}

// The hook hears of a step only when applyStep returns true, and it runs before the redraw so that
// a linked part is drawn in the same pass.
void obj_selectPanel::step(ed::Step s) {
    if (ed::applyStep(s, m_selectMode)) partEdited(m_selectMode);
    m_armorPanel->showPanel();
}

// True only when the hook reports a further change. Layers and jewels never reach the hook, and an
// unset hook gives false.
bool obj_selectPanel::partEdited(int32_t code) {
    return ItemType::isArmor(code) && m_onPartEdited && m_onPartEdited(code);
}

// These handlers take the same route through step() as the step bar, so calling one from code
// edits and redraws just as a press does.
void obj_selectPanel::onzoomBtn() { step(ed::Step::Zoom); }
void obj_selectPanel::onpannBtn() { step(ed::Step::Pann); }
void obj_selectPanel::onzoomBtnH() { step(ed::Step::ZoomH); }
void obj_selectPanel::onpannBtnH() { step(ed::Step::PannH); }
void obj_selectPanel::onzoomBtnW() { step(ed::Step::ZoomW); }
void obj_selectPanel::onpannBtnW() { step(ed::Step::PannW); }
void obj_selectPanel::onupBtn() { step(ed::Step::Up); }
void obj_selectPanel::ondownBtn() { step(ed::Step::Down); }
void obj_selectPanel::onLeftBtn() { step(ed::Step::Left); }
void obj_selectPanel::onRightBtn() { step(ed::Step::Right); }
void obj_selectPanel::lRoBtn() { step(ed::Step::RotateLeft); }
void obj_selectPanel::rRoBtn() { step(ed::Step::RotateRight); }
void obj_selectPanel::LRBtn() { m_armorPanel->showPanel(); }
void obj_selectPanel::ondelBtnPush() { m_armorPanel->onDellBtn(); }

// Entered from the Erase button, which is shown only for the jewel slot. The title row, Face and
// Erase are hidden separately because they lie outside the control bar.
void obj_selectPanel::onSyoukyo() {
    m_armorPanel->setEraseMode(true);
    m_syoukyoBtn2->show();
    m_moveBtnPanelbtnPanel->hide();
    m_backBtn->hide();
    m_nextBtn->hide();
    m_previewBtn->hide();
    m_bodyColBtn->hide();
    m_syoukyoBtn->hide();
}

// Brings back the jewel slot's set of buttons: Back and View return, but Next does not, as it
// shares View's place and the jewel group has none.
void obj_selectPanel::onSyoukyo2() {
    m_armorPanel->setEraseMode(false);
    m_syoukyoBtn2->hide();
    m_moveBtnPanelbtnPanel->show();
    m_backBtn->show();
    m_previewBtn->show();
    m_bodyColBtn->show();
    m_syoukyoBtn->setVisible(m_selectMode == ItemType::jewel);
}
