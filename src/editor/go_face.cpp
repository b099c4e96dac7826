/*
 * Runs the face editor scene: a close-up of the head above controls that edit the live design in
 * place. m_selectMode says which face part the strip, the step buttons and the colour buttons work
 * on, and m_nowColorMode (1 to 4) which of its colours the picker changes. A change goes into the
 * design first, and showPanel then redraws the head from it. build only lays out the views; start
 * fills them for the skin mode. The slot locks live in the main scene's return state, not here.
 */
#include "editor/go_face.h"

#include <algorithm>
#include <string>

#include "core/color_rgba.h"
#include "core/item_sort.h"
#include "core/msg_panel.h"
#include "core/screenshot_file.h"
#include "editor/editor_buttons.h"
#include "editor/eyedropper_panel.h"
#include "editor/face_modes.h"
#include "editor/face_panel.h"
#include "editor/go_main.h"
#include "editor/part_steps.h"
#include "editor/slot_lock_button.h"
#include "platform/i18n.h"
#include "platform/ui/text_view.h"
#include "platform/util.h"
#include "shared/select_item_panel.h"
#include "widgets/step_bar.h"

namespace ui = brastel::ui;
namespace ed = brastel::editor;
namespace sprites = brastel::ui_sprites;
using namespace brastel::editor_look;
using brastel::fromRgba;
using brastel::Step;
using brastel::toRgba;

namespace {

// Rows of the controls, in canvas units from the screen centre; the head's
// window fills everything above kControlsTop. The picker takes the bottom
// 268 units: square, presets, then hex field, eyedropper and recent colours.
constexpr float kControlsTop = 16;
constexpr float kTabsY = -54;
constexpr float kStripY = -209;
constexpr float kColourRowY = -366;
constexpr float kStepRowY[2] = {-492, -616};
constexpr ui::Vec2 kPickerSize{1010, 268};
// The picker's centre: at 268 high it spans -687 to -955, below the lower step row at -616.
constexpr float kPickerY = -821;
// The eyedropper's hint lies over the strip, clear of the head.
constexpr float kEyedropperBarY = kStripY;
constexpr float kTopBarDrop = 78; // the back button's centre below the top edge

constexpr const char* kModeWords[4] = {N_("Skin"), N_("Mouth"), N_("Eyes"), N_("Brows")};

// The face's steps, in the order the buttons are built; every step repeats
// while its button is held.
constexpr brastel::widgets::StepButtonSpec kStepButtons[] = {
    {"m_zoomBtnH", "ui/zoom_in", N_("taller"), Step::ZoomH},
    {"m_pannBtnH", "ui/zoom_out", N_("shorter"), Step::PannH},
    {"m_zoomBtnW", "ui/zoom_in", N_("wider"), Step::ZoomW},
    {"m_pannBtnW", "ui/zoom_out", N_("narrower"), Step::PannW},
    {"m_lRoBtn", "ui/rotate_left", N_("turn"), Step::RotateLeft, N_("turn left")},
    {"m_rLoBtn", "ui/rotate_right", N_("turn"), Step::RotateRight, N_("turn right")},
    {"m_leftBtn", "ui/left", N_("apart"), Step::Left},
    {"m_upBtn", "ui/up", N_("up"), Step::Up},
    {"m_downBtn", "ui/down", N_("down"), Step::Down},
    {"m_rightBtn", "ui/right", N_("closer"), Step::Right},
};

} // namespace

go_Face::go_Face(brastel::Scene& scene) : m_scene(scene) {}

go_Face::~go_Face() = default;

std::unique_ptr<brastel::Scene> go_Face::build(brastel::SceneContext& context) {
    auto scene = std::make_unique<brastel::Scene>("S_Face", context);
    // Light enough behind the head that dark hair still reads.
    scene->setBackgroundColour({0.30f, 0.27f, 0.42f, 1});
    // The scene owns the controller, which keeps a reference back to it. The layout is built once
    // the controller is in place.
    auto* c = scene->setController(std::make_unique<go_Face>(*scene));
    c->buildLayout();
    return scene;
}

std::unique_ptr<brastel::Scene> brastel::editor::buildFaceScene(SceneContext& context) {
    return go_Face::build(context);
}

void go_Face::buildLayout() {
    ui::View& root = m_scene.root();
    m_obj_facePanel = root.add(std::make_unique<obj_facePanel>());

    m_topBar = root.emplace<ui::View>("m_topBar");
    auto* back = m_topBar->emplace<ui::ButtonView>("onBackBtn", ui::Vec2{230, 96});
    back->setBackground(sprites::kButtonBack, kNavTint)->setSize(230, 96);
    back->setIcon("ui/back", kWhite, {52, 52})->setPosition(-70, 0);
    back->setLabel("Back", 40, kWhite)->setPosition(26, 0);
    back->setPosition(-405, 0);
    back->onPress = [this] { onBackBtn(); };
    m_title = m_topBar->emplace<ui::TextView>("m_title", "Face", 46, kWhite);
    m_title->setBold(true);
    m_lockBtn = m_topBar->emplace<SlotLockButton>(m_title);
    m_lockBtn->onPress = [this] { onLock(); };

    m_controls = root.emplace<ui::View>("m_controls");
    ui::View& bar = *m_controls;
    auto* area = bar.emplace<ui::ImageView>("m_area", sprites::kWhite, kAreaTint);
    // The height includes kControlsTop so that the lower edge stays at -1560 whatever that
    // constant is: here 1576 high and centred at -772, which puts the top edge at 16.
    area->setSize(4000, 1560 + kControlsTop);
    area->setPosition(0, kControlsTop - (1560 + kControlsTop) / 2);
    area->setBlocksInput(true);

    // Tab i calls selectMode i + 1, so this table must keep the order of kFaceModes and
    // kModeWords, which are read with the same index.
    void (go_Face::*modes[4])() = {&go_Face::selectMode1, &go_Face::selectMode2, &go_Face::selectMode3,
                                   &go_Face::selectMode4};
    for (int i = 0; i < 4; ++i) {
        auto* tab = bar.emplace<ui::ButtonView>("selectMode" + std::to_string(i + 1), ui::Vec2{250, 96});
        tab->setBackground(sprites::kButtonBack, kNavTint)->setSize(250, 96);
        tab->setLabel(kModeWords[i], 40, kWhite);
        // Centres at -390, -130, 130 and 390: tabs 250 wide on a pitch of 260 leave gaps of 10.
        tab->setPosition(-390 + 260.0f * float(i), kTabsY);
        auto handler = modes[i];
        tab->onPress = [this, handler] { (this->*handler)(); };
        m_modeBtn[i] = tab;
        auto* mark = tab->emplace<ui::ImageView>("m_lockMark", "ui/lock", kAccentTint);
        mark->setSize(36, 36);
        mark->setPosition(98, 22);
        mark->hide();
        m_lockMark[i] = mark;
    }

    m_scroll = bar.emplace<ui::ScrollView>("m_strip", ui::Vec2{1048, 172}, ui::ScrollAxis::Horizontal);
    m_scroll->setPosition(0, kStripY);
    auto grid = std::make_unique<ui::GridView>("m_grid");
    grid->setCellSize({pref_selectItemPanel::kCellSide, pref_selectItemPanel::kCellSide});
    grid->setSpacing({10, 10});
    grid->setPadding(8);
    m_grid = m_scroll->setContent(std::move(grid));

    void (go_Face::*colourHandlers[4])() = {&go_Face::onColorBtn1, &go_Face::onColorBtn2, &go_Face::onColorBtn3,
                                            &go_Face::onColorBtn4};
    for (int k = 0; k < 4; ++k) {
        // Centres run from -440 to -68 in steps of 124, so the frames, 122 across, stand 2 units
        // apart. Button names count from 1 while the arrays count from 0.
        const ColourButton c = colourButton(bar, k + 1, {-440 + 124.0f * float(k), kColourRowY});
        m_colorBtn[k] = c.button;
        m_img_colorBtn[k] = c.swatch;
        m_colorBtnWaku[k] = c.frame;
        auto handler = colourHandlers[k];
        c.button->onPress = [this, handler] { (this->*handler)(); };
    }

    m_stepBar = std::make_unique<brastel::widgets::StepBar>(bar, kStepButtons, m_scene.context().scheduler);
    m_stepBar->onStep = [this](Step s) { step(s); };

    m_colorPicker = bar.emplace<ui::ColorPicker>("m_colorPicker", kPickerSize);
    m_colorPicker->setPosition(0, kPickerY);

    // The eyedropper picks from the close-up of the head.
    m_obj_eyedropperPanel = root.add(std::make_unique<obj_eyedropperPanel>(
        m_scene, [this] { return std::vector<const ui::View*>{m_obj_facePanel}; }, kEyedropperBarY,
        N_("Tap the face to take its colour")));
    m_obj_eyedropperPanel->serve(*m_colorPicker);

    m_obj_msgPanel = root.add(std::make_unique<obj_msgPanel>());
    m_scene.setMsgPanel(m_obj_msgPanel);
    // Set last because fitToScreen uses the controls, the top bar and the head's window without
    // checking that they exist.
    m_scene.setLayoutHandler([this](ui::Vec2 visible) { fitToScreen(visible); });
}

void go_Face::fitToScreen(ui::Vec2 visible) {
    // The controls keep to the bottom edge and the back button to the top;
    // the head's window takes all the height between them.
    const float extra = std::max(0.0f, (visible.y - ui::kReferenceCanvas.y) / 2);
    // On a canvas 200 units taller than the reference, extra is 100: the top edge rises by 100 and
    // the window's lower edge drops from 16 to -84, so the head gains all 200. On a shorter one
    // extra stays 0, the controls keep their place and the window loses height at the top.
    const float top = visible.y / 2, bottom = kControlsTop - extra;
    m_controls->setPosition(0, -extra);
    m_topBar->setPosition(0, top - kTopBarDrop);
    m_obj_facePanel->setWindow({visible.x, top - bottom});
    m_obj_facePanel->setPosition(0, (top + bottom) / 2);
}

// The grid also holds the plain spacer view that setViewItem adds, and the cast leaves it out. The
// pointers are good only until the strip is next rebuilt.
std::vector<pref_selectItemPanel*> go_Face::cells() const {
    std::vector<pref_selectItemPanel*> out;
    for (const auto& c : m_grid->children()) {
        if (auto* cell = dynamic_cast<pref_selectItemPanel*>(c.get())) out.push_back(cell);
    }
    return out;
}

void go_Face::start() {
    util::showAppXLog("Start");
    m_selectMode = ItemType::skin;
    showStepButtons();
    // The strip is built before the pick here, the reverse of switchMode, so that a cell with the
    // current skin's ID gets its frame.
    setViewItem();
    const FaceSlot& skin = util_ItemInfo::face(ItemType::skin);
    doSelect(skin.ID, ItemType::skin, skin.colorType, 0);
    // The picker's onChange is connected only in StartSub, so a colour picked before then does not
    // reach the design.
    m_scene.context().scheduler->after(0.1, owner(), [this] { StartSub(); });
}

void go_Face::StartSub() {
    util::showAppXLog("StartSub");
    m_colorPicker->onChange = [this](ui::Rgba) { doColorPick(); };
}

// Takes Escape only while the eyedropper is showing, and then just ends that mode. Any other key
// is reported as not handled.
bool go_Face::key(const ui::KeyChord& k) {
    if (!k.is("escape") || !m_obj_eyedropperPanel->shownInHierarchy()) return false;
    m_obj_eyedropperPanel->hideEyedropper();
    return true;
}

void go_Face::selectMode1() { switchMode(0); }
void go_Face::selectMode2() { switchMode(1); }
void go_Face::selectMode3() { switchMode(2); }
void go_Face::selectMode4() { switchMode(3); }

void go_Face::switchMode(int index) {
    util::showAppXLog("selectMode" + std::to_string(index + 1));
    // Set before the calls below, which all read it.
    m_selectMode = ed::kFaceModes[size_t(index)];
    showStepButtons();
    // Picks the part and colour count the design already has, so the design stays as it is. The
    // call is made for its other effects: the choice returns to the first colour, and the swatches
    // and the picker show this mode's colours.
    doSelect(ed::faceCurrentID(m_selectMode), m_selectMode, ed::faceColorType(m_selectMode), 0);
    // Rebuilt after the pick, so no cell of the new strip is marked until
    // the user picks one.
    setViewItem();
}

void go_Face::showStepButtons() {
    // The mode's buttons, each row centred.
    for (const brastel::widgets::StepButtonSpec& b : kStepButtons)
        m_stepBar->button(b.step)->setVisible(ed::faceStepServes(m_selectMode, b.step));
    // Laid out again on each mode change because the set of buttons differs: the mouth has no
    // turn, Left or Right button, and the skin has no step buttons at all.
    m_stepBar->layoutRow({Step::RotateLeft, Step::ZoomW, Step::PannW, Step::ZoomH, Step::PannH, Step::RotateRight},
                         kStepRowY[0]);
    m_stepBar->layoutRow({Step::Left, Step::Up, Step::Down, Step::Right}, kStepRowY[1]);
    for (int i = 0; i < 4; ++i) {
        const bool current = ed::kFaceModes[size_t(i)] == m_selectMode;
        m_modeBtn[i]->background()->setTint(current ? kAccentTint : kNavTint);
        m_modeBtn[i]->label()->setColor(current ? kInk : kWhite);
    }
    showModeTitle();
}

void go_Face::showModeTitle() {
    for (int i = 0; i < 4; ++i) {
        if (ed::kFaceModes[size_t(i)] == m_selectMode) m_title->setText(brastel::fill(brastel::tr("Face · {1}"), {brastel::tr(kModeWords[i])}));
    }
    // Looked up each time: the main scene's place may have gone meanwhile.
    const ed::RandomLocks* locks = go_Main::g_faceReturn ? &go_Main::g_faceReturn->locks : nullptr;
    m_lockBtn->setLocks(locks);
    m_lockBtn->showSlot(m_selectMode);
    for (int i = 0; i < 4; ++i) {
        const int32_t code = ed::kFaceModes[size_t(i)];
        // Without a return state locks is null, and no tab shows a mark.
        m_lockMark[i]->setVisible(locks && locks->locked(code));
        // Ink on the shown mode's gold tab, gold on the others.
        m_lockMark[i]->setTint(code == m_selectMode ? kInk : kAccentTint);
    }
}

// The lock is toggled in the main scene's return state, so it is there when that scene takes over
// again. Without one the press does nothing. showModeTitle then reads the same state back for the
// button and the tab marks.
void go_Face::onLock() {
    util::showAppXLog("onLock");
    if (!go_Main::g_faceReturn) return;
    go_Main::g_faceReturn->locks.toggle(m_selectMode);
    showModeTitle();
}

// Rebuilds the strip for m_selectMode from nothing: the old cells are destroyed, so no pointer to
// one may be kept across this call.
void go_Face::setViewItem() {
    m_scene.context().releaseUnusedSprites();
    delViewItem();
    const auto table = util_ItemSort::tableFor(m_selectMode);
    for (size_t i = 0; i < table.size(); ++i) {
        auto* cell = m_grid->emplace<pref_selectItemPanel>();
        cell->setInfo2(table[i], int32_t(i), m_selectMode,
                       [this](const ItemPick& p) { doSelect(p.itemID, p.itemType, p.colorType, p.defaultScale); });
    }
    // An empty place the size of one cell after the last part.
    m_grid->emplace<ui::View>("spacer")->setSize(pref_selectItemPanel::kCellSide, pref_selectItemPanel::kCellSide);
    m_grid->setConstraint(ui::GridConstraint::FixedColumnCount, ed::stripConstraintCount(m_selectMode));
    m_grid->layout();
    // The new strip may be shorter than the old one, so the scroll position is brought back into
    // range after the layout and then set to the start.
    m_scroll->clampContent();
    m_scroll->setScrollFraction(0);
    // The cells are new and need the mode's colours; on a mode switch, doSelect has so far
    // coloured only the cells just destroyed.
    showModeColours();
}

void go_Face::delViewItem() { m_grid->destroyChildren(); }

void go_Face::offSelectWaku() {
    for (pref_selectItemPanel* c : cells()) c->setSelect(false);
}

// Serves a tap on a cell, the start of the scene and a mode switch. The design is written first
// because the buttons, the swatches and the head are all refreshed from it.
void go_Face::doSelect(int32_t itemID, int32_t itemType, int32_t itemColortype, float /*defaultscale*/) {
    ed::applyFacePick(itemType, itemID, itemColortype);
    // Only the picked part is marked: the frames of earlier picks go first.
    offSelectWaku();
    for (pref_selectItemPanel* c : cells()) {
        if (c->m_itemID == itemID) c->setSelect(true);
    }
    m_ColorMode = itemColortype;
    // Back to the first colour, which every part has. Staying on button 3 after picking a part
    // with one colour would leave the picker tied to a hidden button.
    m_nowColorMode = 1;
    setColorBtn();
    m_obj_facePanel->showPanel();
    setBtnColor();
    m_scene.context().releaseUnusedSprites();
}

void go_Face::setColorBtn() {
    for (int k = 1; k < 4; ++k) m_colorBtn[k]->hide();
    for (ui::View* w : m_colorBtnWaku) w->hide();
    // Read back from the design, not taken from the pick, because a pick of eyes or eyebrows does
    // not change the stored colour count.
    m_ColorMode = ed::faceColorType(m_selectMode);
    // Index k is button k + 1, so a count of 3 shows indexes 1 and 2 and leaves 3 hidden. The
    // first button is shown whatever the count, even for 0.
    for (int k = 1; k < 4; ++k) m_colorBtn[k]->setVisible(m_ColorMode > k);
    m_colorBtn[0]->show();
    if (m_nowColorMode >= 1 && m_nowColorMode <= 4) m_colorBtnWaku[m_nowColorMode - 1]->show();
}

// Tints the swatches from the design before showChosenColour, which reads the picker's colour from
// a swatch and would otherwise load an old one. A button with no field in this mode keeps its
// earlier tint.
void go_Face::setBtnColor() {
    for (int k = 1; k <= ed::kMaxFaceColours; ++k) {
        if (const Color* c = ed::faceColor(m_selectMode, k)) m_img_colorBtn[k - 1]->setTint(toRgba(*c));
    }
    showChosenColour();
    showModeColours();
}

void go_Face::showModeColours() {
    // The strip shows each part in the mode's colours now, on the skin.
    showStripColours(cells(), [this](int k) { return ed::faceColor(m_selectMode, k); });
}

void go_Face::showChosenColour() {
    // The picker shows the colour it is about to change: the chosen button's.
    if (m_nowColorMode >= 1 && m_nowColorMode <= ed::kMaxFaceColours)
        m_colorPicker->setColor(m_img_colorBtn[m_nowColorMode - 1]->tint());
}

// This handler and the three after it set m_nowColorMode first, since setColorBtn moves the frame
// by it and showChosenColour uses it to find the swatch the picker loads.
void go_Face::onColorBtn1() {
    m_nowColorMode = 1;
    setColorBtn();
    showChosenColour();
}
void go_Face::onColorBtn2() {
    m_nowColorMode = 2;
    setColorBtn();
    showChosenColour();
}
void go_Face::onColorBtn3() {
    m_nowColorMode = 3;
    setColorBtn();
    showChosenColour();
}
void go_Face::onColorBtn4() {
    m_nowColorMode = 4;
    setColorBtn();
    showChosenColour();
}

// Runs on each change the picker reports. The colour goes to the chosen swatch and to the design,
// and the strip and the head are then refreshed from the design.
void go_Face::doColorPick() {
    util::showAppXLog("doColorPick");
    const ui::Rgba picked = m_colorPicker->color();
    if (m_nowColorMode >= 1 && m_nowColorMode <= 4) m_img_colorBtn[m_nowColorMode - 1]->setTint(picked);
    // faceColor gives null for a button the mode has no field for, such as button 2 of the skin;
    // nothing is written to the design then.
    if (Color* field = ed::faceColor(m_selectMode, m_nowColorMode)) *field = fromRgba(picked);
    showModeColours();
    m_obj_facePanel->showPanel();
}

// One press or one repeat of a held button, under the face editor's own step rules. A step the
// mode does not offer changes nothing, and the head is merely drawn again.
void go_Face::step(Step s) {
    ed::applyFaceStep(s, m_selectMode);
    m_obj_facePanel->showPanel();
}

// Single steps under fixed names. The buttons on screen do not come through these: m_stepBar's
// onStep calls step directly.
void go_Face::onzoomBtnH() { step(Step::ZoomH); }
void go_Face::onpannBtnH() { step(Step::PannH); }
void go_Face::onzoomBtnW() { step(Step::ZoomW); }
void go_Face::onpannBtnW() { step(Step::PannW); }
void go_Face::onupBtn() { step(Step::Up); }
void go_Face::ondownBtn() { step(Step::Down); }
void go_Face::onLeftBtn() { step(Step::Left); }
void go_Face::onRightBtn() { step(Step::Right); }
void go_Face::lRoBtn() { step(Step::RotateLeft); }
void go_Face::rRoBtn() { step(Step::RotateRight); }

void go_Face::onTest() {
    util::showAppXLog("onTest");
    brastel::SceneContext& ctx = m_scene.context();
    // One capture at a time: the flag stays set until the callback reports the end and is cleared
    // on failure too, so a failed capture does not block the next. Without a capture or services
    // there is nothing to run.
    if (m_testRunning || !ctx.capture || !ctx.services) return;
    m_testRunning = true;
    brastel::screenshotToFile(*ctx.capture, *ctx.scheduler, owner(), ctx.services->dataDir->pathOf(brastel::kPictureFile),
                              {}, {}, [this](bool complete) {
                                  if (!complete) util::showAppXLog("capture failed");
                                  m_testRunning = false;
                              });
}

// Nothing is saved or handed over here, because each edit went into the live design as it was
// made.
void go_Face::onBackBtn() {
    util::showAppXLog("onBackBtn");
    m_scene.context().requestScene("S_Main");
}
