// The main scene: the figure large in the upper part, the part editor below,
// the menu beside the figure, and preview mode in which the figure can be
// turned, zoomed and mirrored. The controller owns the whole figure's
// placement and switches between editing and preview.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/process_state_table.h"
#include "core/scene.h"
#include "editor/editor_sheet.h"
#include "editor/linked_pairs.h"
#include "editor/main_rules.h"
#include "editor/randomize.h"
#include "platform/ui/button_view.h"
#include "shared/main_scene_host.h"

class obj_armorPanel;
class obj_backColorPanel;
class obj_msgPanel;
class obj_selectPanel;
class obj_selectDataPanel;

// The main scene's controller is the host of the panels other layers wire
// into it (MainSceneHost): they reach it only through that interface.
class go_Main : public brastel::SceneController, public brastel::MainSceneHost {
public:
    static constexpr float MAXScale = brastel::editor::FigureViewState::MAXScale;
    static constexpr float MINScale = brastel::editor::FigureViewState::MINScale;
    static constexpr std::string_view KEY_PreViewCnt = "strKey_PreViewCnt";

    explicit go_Main(brastel::Scene& scene);

    // ---- whole-figure view state (lives as long as the scene)
    float m_rotate = 0;
    float m_nowSacle = 1.0f;
    float m_hantennVal = 1.0f;
    float m_hantennVal2 = 0;

    void start() override;
    // The editor's keyboard (go_main_keys.cpp).
    bool key(const brastel::ui::KeyChord& chord) override;

    // The place the face scene's Back returns to, kept while the face scene
    // is open; process-wide because the main scene is rebuilt in between.
    static inline std::optional<brastel::editor::EditingPlace> g_faceReturn;
    static void resetState() { g_faceReturn.reset(); }

    void onPREVIEWBtn();
    void onPREVIEWBtn2() override;
    void onswBack();
    void setSWPos();
    void onBackPREVIEWBtn();
    void onActionRo0();
    void onActionRo1();
    void onActionRo2();
    void onActionZoom();
    void onActionPann();
    void onActionHanntenn();
    void onHideBtn();
    void onHideBtn2();
    // Preview: a drag pans the figure (canvas units), the wheel zooms it
    // (notches, away from the user is closer), within the zoom limits.
    void panPreview(brastel::ui::Vec2 delta);
    void zoomPreview(float notches);
    static constexpr float kPanLimitX = 700, kPanLimitY = 1100; // figure-stage units
    brastel::ui::Vec2 m_previewPan;
    // Reset asks first: the design being edited is not in the store and would
    // be gone. doReset starts a new design (the title again), cancelReset
    // keeps the current one.
    void onReset();
    void doReset();
    void cancelReset();
    void onSoundOn();
    void onSoundOff();
    void onFaceBtn();
    // Undo and redo of the live design (go_main_history.cpp); the editor then
    // shows the design as it is again.
    void onUndo();
    void onRedo();
    // Shows a design put in place of the live one (undo, redo, randomize);
    // the editor's tidying of it belongs to the step just taken.
    void showReplacedDesign();
    // A new design from the catalogue (go_main_random.cpp), one undo step;
    // the locked slots keep theirs. Locks last as long as the scene, and
    // through a trip to the face scene, which locks its own modes.
    void onRandom();
    void keepLinkedPairsMirrored();
    brastel::editor::RandomLocks m_randomLocks;
    // Links or unlinks the shown pair of left and right slots
    // (go_main_link.cpp); linking mirrors the shown side onto its partner as
    // one undo step. Links last as long as the scene.
    void onLink();
    void showLinkState();
    brastel::editor::LinkedPairs m_linkedPairs;
    brastel::ui::ButtonView* m_linkBtn = nullptr;
    // The part editor's padlock: locks or frees the shown slot.
    void onLock();
    void onBackcolor();
    // (isToumei: the background panel's m_istoumei; false without the panel.)
    void onNetwork();
    void onNetworkUpload();
    bool isToumei() const override;
    // Saving and the saved-design browser.
    void onSave();
    void hideSave();
    void doSave();
    void onLoad();
    // The short "Saved" note after a save; it goes by itself.
    void showSavedNote();
    static constexpr double kSavedNoteSeconds = 1.6;
    brastel::ui::View* m_savedNote = nullptr;
    int m_savedNoteCount = 0;
    // Capture and share: from the preview controls, from the menu, after a
    // read-back, and the test capture. The capture layer's wiring fills
    // m_shareHandlers; unset, they do nothing.
    void onShare();
    void onShare2();
    void EndCapture();
    void onTest();
    // The daily login-bonus check, once the scene has started.
    void chkLoginBonus();

    // The first-start walk-through, set by the tutorial's wiring; the other
    // panels' callbacks are the host's (MainSceneHost).
    std::function<void()> m_startTutorial;

    // Adds one panel (and whatever buttons open it) to the main scene once its
    // layout exists, before it starts. The scene table lists them; a panel of
    // another layer takes the MainSceneHost this converts to.
    using MainPanel = std::function<void(go_Main&, brastel::Scene&)>;
    using MainPanels = std::vector<MainPanel>;

    // ---- MainSceneHost
    brastel::Scene& scene() const override { return m_scene; }
    brastel::ui::Owner owner() const override { return SceneController::owner(); }
    Views views() const override;
    size_t indexBelowMessages() const override;
    brastel::ui::ButtonView* addMenuButton(MenuColumn column, const char* name, const char* icon, const char* word,
                                           std::function<void()> press, MenuPlace place = MenuPlace::Next) override;
    bool hasMenuColumn(MenuColumn column) const override;
    void setBonusLock(BonusLock lock) override;

    // The scene's views, by their names in the layout.
    obj_armorPanel* m_obj_armorPanel = nullptr;
    obj_selectPanel* m_obj_selectPanel = nullptr;
    obj_msgPanel* m_obj_msgPanel = nullptr;
    obj_msgPanel* m_uploadTimeKakuninPanel = nullptr;
    brastel::ui::View* m_figureStage = nullptr;
    brastel::ui::View* m_armorPanelRect = nullptr;
    brastel::ui::View* m_menuPanel = nullptr;
    brastel::ui::View* m_menuLeft = nullptr;
    brastel::ui::View* m_menuRight = nullptr;
    // The background behind the figure: the transparency backdrop
    // m_toumeiImg, then the layers of the background panel.
    brastel::ui::View* m_backdrop = nullptr;
    brastel::ui::View* m_prevBtnPanel = nullptr;
    brastel::ui::View* m_swBack = nullptr;
    brastel::ui::View* m_swBack2 = nullptr;
    brastel::ui::View* m_swBack3 = nullptr;
    brastel::ui::View* m_swBackWord1 = nullptr;
    brastel::ui::View* m_swBackWord2 = nullptr;
    brastel::ui::View* m_hideBtn2 = nullptr;
    brastel::ui::View* m_previewPad = nullptr;
    brastel::ui::View* m_moveBtnPanel = nullptr;
    brastel::ui::View* m_Indicatorcc = nullptr;
    brastel::ui::View* m_indecator = nullptr;
    brastel::ui::View* m_toumeiImg = nullptr;
    brastel::ui::View* m_soundONBtn = nullptr;
    brastel::ui::View* m_soundOffBtn = nullptr;
    brastel::ui::View* m_cautionImg = nullptr;
    brastel::ui::View* m_saveKakuninPanel = nullptr;
    brastel::ui::View* m_resetKakuninPanel = nullptr;
    obj_selectDataPanel* m_obj_selectDataPanel = nullptr;
    obj_backColorPanel* m_obj_backColorPanel = nullptr;

    // The layout for a screen showing `visible` canvas units: true for the
    // desktop layout, the figure beside the editor column.
    static bool desktopLayout(brastel::ui::Vec2 visible);
    bool desktop() const { return m_desktop; }
    brastel::editor_look::EditorPlace editorShape() const {
        return m_desktop ? brastel::editor_look::EditorPlace::Column : brastel::editor_look::EditorPlace::Sheet;
    }
    // Puts a panel that lies over the editor (the background, the outfit
    // themes) where the editor stands, its backdrop shaped like the editor's.
    void placeOverEditor(brastel::ui::View& panel) const;

    // Builds the scene's layout and controller, then wires `panels` in order.
    static std::unique_ptr<brastel::Scene> build(brastel::SceneContext& context, const MainPanels& panels);

private:
    void buildLayout();
    // Each column's buttons by place, from the top down.
    std::vector<std::vector<brastel::ui::ButtonView*>> m_menuPlaces[2];
    // Canvas units the screen is taller than 9:16, on each of top and bottom.
    float m_menuExtra = 0;
    void placeMenuButtons();
    // Places the views that keep to the screen's edges.
    void fitToScreen(brastel::ui::Vec2 visible);
    void applyFigureRotation();
    // Applies one change of the whole figure's angle or mirroring.
    void turnFigure(void (brastel::editor::FigureViewState::*change)());
    void placeFigure(float x, float y, float scale);
    // Places the figure's stage for the screen and the mode (editing or preview).
    void placeFigureStage();
    brastel::ui::Vec2 m_visible{1080, 1920};
    bool m_desktop = false;
    brastel::ui::Vec3 m_desktopStage{}; // x, y and scale of the stage while editing
    brastel::ui::Vec2 m_editorPlace{};
    brastel::editor::FigureViewState viewState() const;
    void setViewState(const brastel::editor::FigureViewState& v);
    void showMessage(const std::string& text);
    float m_wheelNotches = 0; // part of a notch not yet turned into a zoom step

    brastel::Scene& m_scene;
};

namespace brastel::editor {
using MainPanel = go_Main::MainPanel;
using MainPanels = go_Main::MainPanels;

// The builder registered under "S_Main", with the panels the scene table
// lists for it.
std::unique_ptr<Scene> buildMainScene(SceneContext& context, const MainPanels& panels);

// The save confirmation and the saved-design browser (go_main_save.cpp).
void addSavePanels(go_Main& c, Scene& scene);
// The menu's undo and redo buttons (go_main_history.cpp).
void addHistoryButtons(go_Main& c, Scene& scene);
// The menu's randomize button (go_main_random.cpp).
void addRandomButton(go_Main& c, Scene& scene);
// The chain of the paired slots, beside the part editor's title (go_main_link.cpp).
void addLinkButton(go_Main& c, Scene& scene);
// The background panel and its layers (back_color_panel.cpp).
void addBackgroundPanel(go_Main& c, Scene& scene);
// The eyedropper and the recent colours of every colour picker of the scene
// (eyedropper_panel.cpp); after the panels whose pickers it serves.
void addPickerTools(go_Main& c, Scene& scene);

// The editor's places in the process-state table: the face scene's way back
// and the undo history (go_main_history.cpp), neither of them dumped. The
// history starts from the live design, so it is added after the live design.
void addEditorState(ProcessStateTable& table);
} // namespace brastel::editor
