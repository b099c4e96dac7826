#include "editor/go_main.h"

#include "platform/log.h"
#include "storage/editing_design.h"

#include <algorithm>
#include <cmath>

#include "core/busy_indicator.h"
#include "core/msg_panel.h"
#include "core/ui_sprites.h"
#include "editor/back_color_panel.h"
#include "editor/editor_buttons.h"
#include "editor/select_panel.h"
#include "editor/slot_lock_button.h"
#include "figure/armor_panel.h"
#include "figure/figure_stage.h"
#include "platform/i18n.h"
#include "platform/ui/render_backend.h"
#include "platform/util.h"
#include "shared/net_state.h"
#include "shared/util_login_bonus.h"
#include "storage/save_data.h"
#include "widgets/editor_look.h"
#include "widgets/step_bar.h"

namespace ui = brastel::ui;
namespace ed = brastel::editor;
namespace sprites = brastel::ui_sprites;
using namespace brastel::editor_look;
using brastel::NetState;

namespace {

// Distance between two buttons of a menu column, the first one's place, and
// the lowest place at 9:16 that stays clear of the part editor and the jewel
// bar floating above it. A column with more buttons than fit moves them
// closer and makes them shorter, never smaller in type.
constexpr float kMenuStep = 140;
constexpr float kMenuTop = 860;
constexpr float kMenuLowest = 20;
constexpr float kMenuButtonHeight = 124;
constexpr float kMenuGap = 8;

// The desktop layout: a landscape screen showing at least this much canvas
// across puts the figure, large, beside the editor column instead of above
// it. Its parts, in canvas units: a menu column, the editor column, the gaps.
constexpr float kDesktopMinWidth = 2400;
constexpr float kMenuColumn = 170;
constexpr float kColumnWidth = 1080;
constexpr float kDesktopGap = 70;
// The editing figure's extent in the stage's units (head to floor, arm to
// arm), and the share of the screen's height it fills.
constexpr float kEditTop = 1110, kEditBottom = -370, kEditHalfWidth = 480;
constexpr float kDesktopFill = 0.88f;
// The editor column's rows lie between its top and the column card's bottom;
// this lift centres them on the screen.
constexpr float kColumnLift = 550;

ui::ButtonView* iconButton(ui::View& parent, const char* name, const char* icon, const char* word, ui::Vec2 at,
                           ui::Rgba tint, std::function<void()> press) {
    // As wide as its word, up to the menu column: a longer word of another
    // language is drawn smaller in the room under the icon.
    const float w = std::clamp(ui::TextView({}, word, kSmallLabel).size().x + 14, 120.0f, kMenuColumn);
    auto* b = parent.emplace<ui::ButtonView>(name, ui::Vec2{w, 124});
    b->setBackground(sprites::kButtonBack, tint)->setSize(w, 124);
    b->setIcon(icon, kWhite, {62, 62})->setPosition(0, 18);
    b->setLabel(word, kSmallLabel, kWhite)->setPosition(0, -40);
    b->label()->setSize(w, 44);
    b->setPosition(at.x, at.y);
    b->onPress = std::move(press);
    return b;
}

// Gives an icon button of iconButton's making a new height, its icon and
// word keeping their places relative to it.
void setIconButtonHeight(ui::ButtonView& b, float h) {
    if (b.size().y == h) return;
    const float w = b.size().x;
    b.setSize(w, h);
    b.background()->setSize(w, h);
    const float k = h / kMenuButtonHeight;
    b.icon()->setPosition(0, 18 * k);
    b.label()->setPosition(0, -40 * k);
}

// Where preview takes the pointer: over the figure, so a drag pans it and
// the wheel zooms it, and jewels are edited in the editor only.
class PreviewPad final : public ui::View {
public:
    PreviewPad() : View("m_previewPad") { setSize(6000, 6000); }
    const char* typeName() const override { return "PreviewPad"; }
    std::function<void(ui::Vec2)> onPan;
    std::function<void(float)> onZoom;
    std::function<void(float)> onPinchZoom;
    bool acceptsPointer() const override { return true; }
    bool handlesDrag() const override { return true; }
    void onDragBegin(const ui::PointerEvent&) override {}
    void onDrag(const ui::PointerEvent& e) override { onPan(e.delta); }
    void onDragEnd(const ui::PointerEvent& e) override { onPan(e.delta); }
    bool onWheel(ui::Vec2 notches) override {
        onZoom(notches.y);
        return true;
    }
    // Two fingers zoom as they spread or close and pan as they move together.
    bool handlesPinch() const override { return true; }
    void onPinch(float factor, ui::Vec2 middleDelta) override {
        onPinchZoom(factor);
        onPan(middleDelta);
    }
};

} // namespace

go_Main::go_Main(brastel::Scene& scene) : m_scene(scene) {}

ui::ButtonView* go_Main::addMenuButton(MenuColumn column, const char* name, const char* icon, const char* word,
                                       std::function<void()> press, MenuPlace place) {
    ui::View* parent = column == MenuColumn::Left ? m_menuLeft : m_menuRight;
    ui::ButtonView* b = iconButton(*parent, name, icon, word, {0, kMenuTop}, kMenuTint, std::move(press));
    auto& places = m_menuPlaces[int(column)];
    if (place == MenuPlace::SameAsLast && !places.empty()) places.back().push_back(b);
    else places.push_back({b});
    placeMenuButtons();
    return b;
}

bool go_Main::hasMenuColumn(MenuColumn column) const {
    return (column == MenuColumn::Left ? m_menuLeft : m_menuRight) != nullptr;
}

go_Main::Views go_Main::views() const {
    return {m_obj_armorPanel, m_obj_msgPanel, m_obj_selectDataPanel, m_figureStage,
            m_backdrop,       m_toumeiImg,    m_prevBtnPanel,        m_indecator};
}

size_t go_Main::indexBelowMessages() const {
    size_t at = m_scene.root().childCount();
    if (m_uploadTimeKakuninPanel) at = m_uploadTimeKakuninPanel->siblingIndex();
    if (m_obj_msgPanel) at = std::min(at, m_obj_msgPanel->siblingIndex());
    return at;
}

void go_Main::setBonusLock(BonusLock lock) {
    if (m_obj_selectPanel) m_obj_selectPanel->m_bonusLock = std::move(lock);
}

void go_Main::placeMenuButtons() {
    // The columns move up and the editor down on tall screens, so a column
    // has twice the extra height to spread into. Both columns take the
    // fuller one's spacing, so their rows stay level.
    // Beside the figure on a desktop layout a column may reach the bottom.
    const float lowest = m_desktop ? -kMenuTop : kMenuLowest - 2 * m_menuExtra;
    const size_t n = std::max(m_menuPlaces[0].size(), m_menuPlaces[1].size());
    const float step = n > 1 ? std::min(kMenuStep, (kMenuTop - lowest) / float(n - 1)) : kMenuStep;
    const float height = std::min(kMenuButtonHeight, step - kMenuGap);
    for (const auto& places : m_menuPlaces) {
        for (size_t i = 0; i < places.size(); ++i)
            for (ui::ButtonView* b : places[i]) {
                b->setPosition(0, kMenuTop - step * float(i));
                setIconButtonHeight(*b, height);
            }
    }
}

std::unique_ptr<brastel::Scene> go_Main::build(brastel::SceneContext& context, const MainPanels& panels) {
    auto scene = std::make_unique<brastel::Scene>("S_Main", context);
    scene->setBackgroundColour({0.09f, 0.08f, 0.12f, 1});
    auto* c = scene->setController(std::make_unique<go_Main>(*scene));
    c->buildLayout();
    for (const MainPanel& wire : panels) wire(*c, *scene);
    return scene;
}

std::unique_ptr<brastel::Scene> brastel::editor::buildMainScene(SceneContext& context, const MainPanels& panels) {
    return go_Main::build(context, panels);
}

void go_Main::buildLayout() {
    ui::View& root = m_scene.root();
    ui::Scheduler* scheduler = context().scheduler;

    m_backdrop = root.emplace<ui::View>("m_backdrop");
    m_toumeiImg = m_backdrop->emplace<ui::ImageView>("m_toumeiImg", sprites::kChecker);
    m_toumeiImg->hide();
    m_figureStage = root.emplace<ui::View>("m_figureStage");
    m_armorPanelRect = m_figureStage->emplace<ui::View>("m_armorPanelRect");
    // The floor under the figure's feet.
    m_Indicatorcc = brastel::figure_stage::addFloor(*m_armorPanelRect);
    m_obj_armorPanel = m_armorPanelRect->add(std::make_unique<obj_armorPanel>(PanelRole::Main, scheduler));
    m_obj_armorPanel->m_sprites = context().sprites;
    m_obj_armorPanel->m_go_Main_onActionRo0 = [this] { onActionRo0(); };
    m_obj_armorPanel->m_showMessage = [this](const std::string& t) { showMessage(t); };
    placeFigure(0, 500, 0.75f);
    auto* pad = root.emplace<PreviewPad>();
    pad->onPan = [this](ui::Vec2 d) { panPreview(d); };
    pad->onZoom = [this](float n) { zoomPreview(n); };
    // A zoom step for every 5 % the fingers spread or close, as a wheel
    // notch takes one.
    pad->onPinchZoom = [this](float factor) { zoomPreview(std::log(factor) / std::log(1.05f)); };
    pad->hide();
    m_previewPad = pad;

    m_menuPanel = root.emplace<ui::View>("m_menuPanel");
    // A jewel dragged under a menu button can still be picked up there.
    m_menuPanel->setPointerYield(m_obj_armorPanel->jewelLayer());
    m_menuLeft = m_menuPanel->emplace<ui::View>("m_menuLeft");
    m_menuRight = m_menuPanel->emplace<ui::View>("m_menuRight");
    addMenuButton(MenuColumn::Left, "m_saveBtn", "ui/save", "save", [this] { onSave(); });
    addMenuButton(MenuColumn::Left, "m_loadBtn", "ui/load", "load", [this] { onLoad(); });
    addMenuButton(MenuColumn::Left, "m_resetBtn", "ui/reset", "reset", [this] { onReset(); });
    addMenuButton(MenuColumn::Left, "onBackcolor", "ui/color", "backdrop", [this] { onBackcolor(); });
    addMenuButton(MenuColumn::Right, "m_networkBtn", "ui/network", "browse", [this] { onNetwork(); });
    m_cautionImg = m_menuRight->emplace<ui::ImageView>("m_cautionImg", "ui/caution", ui::Rgba{1.0f, 0.62f, 0.2f, 1});
    m_cautionImg->setSize(52, 52);
    m_cautionImg->setPosition(-52, 900);
    m_cautionImg->hide();
    addMenuButton(MenuColumn::Right, "m_uploadBtn", "ui/upload", "upload", [this] { onNetworkUpload(); });
    // The two sound buttons take turns in one place.
    m_soundOffBtn = addMenuButton(MenuColumn::Right, "m_soundOffBtn", "ui/sound_on", "sound", [this] { onSoundOff(); });
    m_soundONBtn = addMenuButton(MenuColumn::Right, "m_soundONBtn", "ui/sound_off", "muted", [this] { onSoundOn(); },
                                 MenuPlace::SameAsLast);
    const bool silent = context().audio && context().audio->masterVolumeDb() <= ui::Audio::kSilentDb;
    m_soundONBtn->setVisible(silent);
    m_soundOffBtn->setVisible(!silent);

    auto* editor = root.add(std::make_unique<obj_selectPanel>(m_obj_armorPanel, nullptr, scheduler));
    m_obj_selectPanel = editor;
    editor->m_sprites = context().sprites;
    editor->setIndicator(m_Indicatorcc);
    editor->m_onPreview = [this] { onPREVIEWBtn(); };
    editor->m_onFace = [this] { onFaceBtn(); };
    editor->m_lockBtn->setLocks(&m_randomLocks);
    editor->m_lockBtn->onPress = [this] { onLock(); };
    m_moveBtnPanel = editor->m_moveBtnPanel;

    m_prevBtnPanel = root.emplace<ui::View>("m_prevBtnPanel");
    auto* bar = m_prevBtnPanel->emplace<ui::ImageView>("m_prevBar", sprites::kPanelBack, kBarTint);
    bar->setSize(1080, 180);
    struct PreviewButton {
        const char* name;
        const char* icon;
        const char* word;
        void (go_Main::*handler)();
    };
    static constexpr PreviewButton kPreview[] = {
        {"m_ro1Btn", "ui/rotate_left", N_("turn"), &go_Main::onActionRo1},
        {"m_ro0Btn", "ui/reset", N_("upright"), &go_Main::onActionRo0},
        {"m_ro2Btn", "ui/rotate_right", N_("turn"), &go_Main::onActionRo2},
        {"m_zoomBtn", "ui/zoom_in", N_("closer"), &go_Main::onActionZoom},
        {"m_pannBtn", "ui/zoom_out", N_("farther"), &go_Main::onActionPann},
        {"m_hanntennBtn", "ui/mirror", N_("mirror"), &go_Main::onActionHanntenn},
        {"m_hideBtn", "ui/hide", N_("hide"), &go_Main::onHideBtn},
        {"m_backPREVIEWBtn", "ui/edit", N_("edit"), &go_Main::onBackPREVIEWBtn},
    };
    std::vector<ui::ButtonView*> row;
    for (const PreviewButton& p : kPreview) {
        auto handler = p.handler;
        const bool edit = std::string_view(p.name) == "m_backPREVIEWBtn";
        row.push_back(iconButton(*m_prevBtnPanel, p.name, p.icon, p.word, {0, 0},
                                 edit ? ui::Rgba{0.45f, 0.33f, 0.66f, 1} : kButtonTint,
                                 [this, handler] { (this->*handler)(); }));
    }
    brastel::widgets::layoutButtonRow(row, 0, 6);
    // The two turns read alike under their arrows; the tips tell them apart.
    row[0]->setTooltip("turn left");
    row[2]->setTooltip("turn right");
    m_prevBtnPanel->hide();

    auto* hide2 = root.emplace<ui::ButtonView>("m_hideBtn2", ui::Vec2{110, 110});
    hide2->setBackground(sprites::kRoundButton, ui::Rgba{0.2f, 0.18f, 0.28f, 0.7f})->setSize(110, 110);
    hide2->setIcon("ui/show", kWhite, {58, 58});
    hide2->setTooltip("show controls", ui::ButtonView::TooltipSide::Left);
    hide2->onPress = [this] { onHideBtn2(); };
    hide2->hide();
    m_hideBtn2 = hide2;

    // The preview overlay: a dim layer that any tap dismisses, with a caption.
    auto* back = root.emplace<ui::ImageView>("m_swBack", sprites::kWhite, ui::Rgba{0.03f, 0.02f, 0.06f, 0.5f});
    back->setSize(6000, 6000);
    back->tapHandler = [this](ui::View&, const ui::PointerEvent&) { onswBack(); };
    m_swBack = back;
    auto* card = root.emplace<ui::ImageView>("m_swBack2", sprites::kPanelBack, ui::Rgba{0.97f, 0.95f, 0.91f, 1});
    card->setSize(900, 320);
    m_swBack2 = card;
    auto* w1 = root.emplace<ui::TextView>("m_swBackWord1", "Preview\nTap anywhere to look at your design", 44, kInk);
    m_swBackWord1 = w1;
    auto* w2 = root.emplace<ui::TextView>("m_swBackWord2", "Design loaded\nTap anywhere to look at it", 44, kInk);
    m_swBackWord2 = w2;
    auto* w3 = root.emplace<ui::TextView>("m_swBack3", "Then turn, zoom and mirror it with the buttons", 34,
                                          ui::Rgba{0.35f, 0.30f, 0.45f, 1});
    m_swBack3 = w3;
    for (ui::View* v : {m_swBack, m_swBack2, m_swBack3, m_swBackWord1, m_swBackWord2}) v->hide();

    auto* busy = root.add(std::make_unique<brastel::BusyIndicator>(scheduler));
    busy->hide();
    m_indecator = busy;
    m_scene.setBusyIndicator(busy);

    m_uploadTimeKakuninPanel = root.add(std::make_unique<obj_msgPanel>("m_uploadTimeKakuninPanel"));
    m_obj_msgPanel = root.add(std::make_unique<obj_msgPanel>());
    m_scene.setMsgPanel(m_obj_msgPanel);
    m_obj_selectPanel->setMessagePanel(m_obj_msgPanel);
    m_obj_armorPanel->m_onRecordLoaded = [this] { m_obj_selectPanel->refreshSlot(); };
    m_obj_armorPanel->m_onJewelSelected = [this](const structJewel& j) { m_obj_selectPanel->showJewelColour(j); };
    m_scene.setLayoutHandler([this](ui::Vec2 visible) { fitToScreen(visible); });
}

bool go_Main::desktopLayout(ui::Vec2 visible) { return visible.x >= kDesktopMinWidth && visible.x > visible.y; }

void go_Main::fitToScreen(ui::Vec2 visible) {
    // On screens taller than 9:16 the editor keeps to the bottom edge and the
    // menu to the top, and the figure's stage grows into the extra height,
    // its editing feet just above the editor. On wider screens the menu
    // columns keep to the sides, and on a landscape screen with room for both
    // the figure stands large beside the editor column.
    const float extra = std::max(0.0f, (visible.y - ui::kReferenceCanvas.y) / 2);
    m_visible = visible;
    m_desktop = desktopLayout(visible);
    // The background's pictures cover the screen, keeping their shape.
    brastel::figure_stage::coverVisible(*m_backdrop, visible);
    // Far enough in that the longest word under a menu button stays on screen.
    const float colX = std::max(456.0f, visible.x / 2 - 84);
    m_menuExtra = extra;
    if (m_desktop) {
        // The figure as large as the height allows and the room beside the
        // editor column lets it be; the two side by side in the middle, each
        // menu column beside what it acts on: the design's menu by the
        // figure, the sharing and history menu by the editor.
        const float room = visible.x - 2 * (kMenuColumn + kDesktopGap) - kColumnWidth - kDesktopGap;
        const float s = std::min(kDesktopFill * visible.y / (kEditTop - kEditBottom), room / (2 * kEditHalfWidth));
        const float figureWidth = 2 * kEditHalfWidth * s;
        const float left = -(figureWidth + kDesktopGap + kColumnWidth) / 2;
        m_desktopStage = {left + figureWidth / 2, -s * (kEditTop + kEditBottom) / 2, s};
        m_editorPlace = {left + figureWidth + kDesktopGap + kColumnWidth / 2, kColumnLift};
        const float menuX = std::min(colX, -left + kDesktopGap + kMenuColumn / 2);
        m_menuLeft->setPosition(-menuX, 0);
        m_menuRight->setPosition(menuX, 0);
    } else {
        m_editorPlace = {0, -extra};
        m_menuLeft->setPosition(-colX, extra);
        m_menuRight->setPosition(colX, extra);
    }
    placeFigureStage();
    placeMenuButtons();
    m_obj_selectPanel->setPosition(m_editorPlace.x, m_editorPlace.y);
    m_obj_selectPanel->setPlace(editorShape());
    m_prevBtnPanel->setPosition(0, -800 - extra);
    if (m_obj_backColorPanel) placeOverEditor(*m_obj_backColorPanel);
    m_hideBtn2->setPosition(colX, -870 - extra);
    m_swBack2->setPosition(0, -560 - extra);
    m_swBackWord1->setPosition(0, -530 - extra);
    m_swBackWord2->setPosition(0, -530 - extra);
    m_swBack3->setPosition(0, -655 - extra);
}

void go_Main::start() {
    // Before the editor shows its first slot, so its padlock is right at once.
    if (g_faceReturn) {
        m_randomLocks = g_faceReturn->locks;
        m_linkedPairs = g_faceReturn->links;
    }
    m_obj_selectPanel->showPanel();
    m_obj_selectPanel->start();
    const bool tutorial = util_SaveData::g_TtrEnd == 0 && m_startTutorial;
    if (g_faceReturn) {
        // Back from the face scene: the user's slot and mirroring again.
        const ed::EditingPlace place = *g_faceReturn;
        g_faceReturn.reset();
        m_hantennVal = place.hantennVal;
        m_hantennVal2 = place.hantennVal2;
        applyFigureRotation();
        // The walk-through starts again on the first slot, as it expects.
        if (!tutorial && place.slot != m_obj_selectPanel->m_selectMode) m_obj_selectPanel->walkTo(place.slot);
    }
    if (NetState::g_netAccCnt == 0) m_cautionImg->show();
    // The walk-through comes first: the day's login bonus waits for the next
    // start of the main scene rather than opening over the tutorial.
    if (tutorial) m_startTutorial();
    else chkLoginBonus();
}

void go_Main::chkLoginBonus() {
    if (util_loginBonus::dailyBonusDue(context().now()) && m_openLoginBonusPanel) m_openLoginBonusPanel();
}

void go_Main::showMessage(const std::string& text) { m_obj_msgPanel->openPanl(text); }

ed::FigureViewState go_Main::viewState() const { return {m_rotate, m_nowSacle, m_hantennVal, m_hantennVal2}; }

void go_Main::setViewState(const ed::FigureViewState& v) {
    m_rotate = v.m_rotate;
    m_nowSacle = v.m_nowSacle;
    m_hantennVal = v.m_hantennVal;
    m_hantennVal2 = v.m_hantennVal2;
}

void go_Main::applyFigureRotation() {
    const ed::FigureViewState v = viewState();
    m_armorPanelRect->setRotation(v.rotationX(), v.rotationY(), v.rotationZ());
}

void go_Main::placeFigureStage() {
    // While editing on a desktop layout the stage stands beside the editor;
    // preview (the editor hidden) shows the figure in the middle, as on any
    // screen and as the pictures of shared designs show it.
    if (m_desktop && m_obj_selectPanel->isVisible()) {
        m_figureStage->setPosition(m_desktopStage.x, m_desktopStage.y);
        m_figureStage->setScale(m_desktopStage.z, m_desktopStage.z, 1);
    } else {
        m_figureStage->setPosition(0, 0);
        brastel::figure_stage::placeStage(*m_figureStage, m_visible);
    }
}

void go_Main::placeOverEditor(ui::View& panel) const {
    panel.setPosition(m_editorPlace.x, m_editorPlace.y);
    if (ui::View* area = panel.find("m_area"))
        brastel::editor_look::shapeArea(*area, editorShape(), brastel::editor_look::kSheetTop,
                                        brastel::editor_look::kSheetWidth);
}

void go_Main::placeFigure(float x, float y, float scale) {
    m_armorPanelRect->setPosition(x, y, 0);
    m_armorPanelRect->setScale(scale, scale, 1);
}

// ---- preview mode

void go_Main::onPREVIEWBtn() {
    util::showAppXLog("onPREVIEWBtn");
    context().releaseUnusedSprites();
    m_obj_selectPanel->hidePanel();
    m_menuPanel->hide();
    m_prevBtnPanel->hide();
    // A design loaded from the browser enters preview with the background
    // panel perhaps still open over the editor; it closes with the editor.
    if (m_obj_backColorPanel) m_obj_backColorPanel->hidePanel();
    m_previewPan = {};
    placeFigureStage();
    placeFigure(0, 0, 1);
    if (m_moveBtnPanel) m_moveBtnPanel->hide();
    m_obj_armorPanel->offWaku();
    m_swBack->show();
    m_swBack2->show();
    m_swBackWord1->show();
    m_swBack3->setVisible(util_SaveData::g_TtrEnd >= 1);
    m_Indicatorcc->show();
}

void go_Main::onPREVIEWBtn2() {
    onPREVIEWBtn();
    m_swBackWord1->hide();
    m_swBackWord2->show();
}

void go_Main::onswBack() {
    util::showAppXLog("onswBack");
    for (ui::View* v : {m_swBack, m_swBack2, m_swBack3, m_swBackWord1, m_swBackWord2}) v->hide();
    setSWPos();
    m_prevBtnPanel->show();
    m_previewPad->show();
}

void go_Main::setSWPos() { placeFigure(m_previewPan.x, m_previewPan.y, m_nowSacle); }

void go_Main::panPreview(ui::Vec2 delta) {
    const float stage = m_figureStage->scale().x;
    m_previewPan.x = std::clamp(m_previewPan.x + delta.x / stage, -kPanLimitX, kPanLimitX);
    m_previewPan.y = std::clamp(m_previewPan.y + delta.y / stage, -kPanLimitY, kPanLimitY);
    setSWPos();
}

void go_Main::zoomPreview(float notches) {
    // A precise wheel sends parts of a notch: a step per whole notch.
    m_wheelNotches += notches;
    for (; m_wheelNotches >= 1; m_wheelNotches -= 1) onActionZoom();
    for (; m_wheelNotches <= -1; m_wheelNotches += 1) onActionPann();
}

void go_Main::onBackPREVIEWBtn() {
    util::showAppXLog("onBackPREVIEWBtn");
    m_obj_selectPanel->showPanel();
    m_menuPanel->show();
    m_prevBtnPanel->hide();
    m_previewPad->hide();
    m_previewPan = {};
    placeFigureStage();
    placeFigure(0, 500, 0.75f);
    m_Indicatorcc->hide();

    brastel::PrefStore& prefs = context().prefs();
    const ed::PreviewVisit visit = ed::countPreviewVisit(prefs.getInt(KEY_PreViewCnt, 0));
    if (visit.showReview && m_showReviewPrompt) m_showReviewPrompt();
    if (visit.store) {
        prefs.setInt(KEY_PreViewCnt, *visit.store);
        prefs.saveOrWarn("the count of returns from preview");
    }
}

void go_Main::onHideBtn() {
    m_hideBtn2->show();
    m_prevBtnPanel->hide();
}

void go_Main::onHideBtn2() {
    m_hideBtn2->hide();
    m_prevBtnPanel->show();
}

// ---- whole-figure operations

void go_Main::turnFigure(void (ed::FigureViewState::*change)()) {
    ed::FigureViewState v = viewState();
    (v.*change)();
    setViewState(v);
    applyFigureRotation();
}

void go_Main::onActionRo0() { turnFigure(&ed::FigureViewState::rotateReset); }
void go_Main::onActionRo1() { turnFigure(&ed::FigureViewState::rotateLeft); }
void go_Main::onActionRo2() { turnFigure(&ed::FigureViewState::rotateRight); }

void go_Main::onActionZoom() {
    ed::FigureViewState v = viewState();
    if (!(v.m_nowSacle < MAXScale)) return;
    v.zoomIn();
    setViewState(v);
    m_armorPanelRect->setScale(m_nowSacle, m_nowSacle, 1);
}

void go_Main::onActionPann() {
    ed::FigureViewState v = viewState();
    if (!(v.m_nowSacle > MINScale)) return;
    v.zoomOut();
    setViewState(v);
    m_armorPanelRect->setScale(m_nowSacle, m_nowSacle, 1);
}

void go_Main::onActionHanntenn() { turnFigure(&ed::FigureViewState::toggleMirror); }

// ---- scene-level handlers

void go_Main::onReset() {
    util::showAppXLog("onReset");
    if (!m_resetKakuninPanel) {
        doReset();
        return;
    }
    m_resetKakuninPanel->show();
    m_resetKakuninPanel->bringToFront();
}

void go_Main::doReset() {
    util::showAppXLog("doReset");
    if (m_resetKakuninPanel) m_resetKakuninPanel->hide();
    // The new design replaces the kept one: a close now brings back the
    // first design, not the one given up.
    if (context().services && context().services->dataDir && !brastel::removeEditingDesign(*context().services->dataDir))
        brastel::logWarning("cannot remove the kept design being edited; it may come back at the next start");
    util_ItemInfo::resetData();
    context().requestScene("S_Start");
}

void go_Main::cancelReset() {
    util::showAppXLog("cancelReset");
    if (m_resetKakuninPanel) m_resetKakuninPanel->hide();
}

void go_Main::onSoundOn() {
    m_soundONBtn->hide();
    m_soundOffBtn->show();
    if (context().audio) context().audio->setMasterVolumeDb(ui::Audio::kFullDb);
}

void go_Main::onSoundOff() {
    m_soundONBtn->show();
    m_soundOffBtn->hide();
    if (context().audio) context().audio->setMasterVolumeDb(ui::Audio::kSilentDb);
}

void go_Main::onShare() {
    if (m_shareHandlers.onShare) m_shareHandlers.onShare();
}
void go_Main::onShare2() {
    if (m_shareHandlers.onShare2) m_shareHandlers.onShare2();
}
void go_Main::EndCapture() {
    if (m_shareHandlers.EndCapture) m_shareHandlers.EndCapture();
}
void go_Main::onTest() {
    if (m_shareHandlers.onTest) m_shareHandlers.onTest();
}

void go_Main::onFaceBtn() {
    util::showAppXLog("onFaceBtn");
    g_faceReturn = ed::EditingPlace{m_obj_selectPanel->m_selectMode, m_hantennVal, m_hantennVal2, m_randomLocks, m_linkedPairs};
    context().requestScene("S_Face");
}

void go_Main::onBackcolor() {
    util::showAppXLog("onBackcolor");
    if (m_obj_backColorPanel) m_obj_backColorPanel->openPanel();
}

bool go_Main::isToumei() const { return m_obj_backColorPanel && m_obj_backColorPanel->m_istoumei; }

void go_Main::onNetwork() {
    util::showAppXLog("onNetwork var.1 " + NetState::DATA_versionChk_server);
    if (NetState::g_uuid.empty()) {
        showMessage("Server connection failure");
        return;
    }
    if (m_registerAgain && m_registerAgain([this] { onNetwork(); })) return;
    if (NetState::DATA_versionChk_server == NetState::DATA_versionChk) {
        if (m_openNetworkPanel) m_openNetworkPanel();
        m_cautionImg->hide();
        NetState::g_netAccCnt += 1;
        brastel::PrefStore& prefs = context().prefs();
        prefs.setInt(NetState::KEY_CautionShow, NetState::g_netAccCnt);
        prefs.saveOrWarn("the count of visits to the shared designs");
        return;
    }
    if (m_openVersionPrompt) m_openVersionPrompt();
}

void go_Main::onNetworkUpload() {
    util::showAppXLog("onNetworkUpload");
    if (NetState::g_uuid.empty()) {
        showMessage("Server connection failure");
        return;
    }
    bool armour = !util_ItemInfo::g_listJewel.empty();
    for (int code : {2, 3, 4, 5, 6, 7, 8, 9, 10}) armour = armour || util_ItemInfo::armor(code).ID != 0;
    if (!armour) {
        showMessage("no armor data");
        return;
    }
    if (m_registerAgain && m_registerAgain([this] { onNetworkUpload(); })) return;
    if (NetState::DATA_versionChk_server != NetState::DATA_versionChk) {
        if (m_openVersionPrompt) m_openVersionPrompt();
        return;
    }
    const int64_t elapsed =
        int64_t(int32_t(context().now())) - int64_t(context().prefs().getInt(NetState::KEY_UploadTime, 0));
    if (ed::uploadAllowed(elapsed)) {
        if (m_openUploadPanel) m_openUploadPanel();
        return;
    }
    m_uploadTimeKakuninPanel->openPanl(ed::uploadWaitText(elapsed));
}
