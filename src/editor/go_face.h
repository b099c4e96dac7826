// The face scene: edits the skin colour, the mouth, the eyes and the
// eyebrows of the live design in four modes, each with its strip of parts,
// up to four colour buttons tied to one colour picker and the finer size,
// move and turn steps of the face, over a close-up of the head, and a
// padlock that keeps the shown mode through the main scene's dice. Back loads
// the main scene again; every change is already in the live design.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/scene.h"
#include "core/step_rules.h"
#include "platform/ui/button_view.h"
#include "platform/ui/color_picker.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/scroll_view.h"

namespace brastel::widgets {
class StepBar;
}

class obj_eyedropperPanel;
class obj_facePanel;
class obj_msgPanel;
class pref_selectItemPanel;
class SlotLockButton;

class go_Face : public brastel::SceneController {
public:
    static constexpr float SCALE_MAX = brastel::kFaceEditorSteps.scaleMax;
    static constexpr float SCALE_MIN = brastel::kFaceEditorSteps.scaleMin;
    static constexpr float POSY_MAX = brastel::kFaceEditorSteps.yMax, POSY_MIN = brastel::kFaceEditorSteps.yMin;
    static constexpr float POSX_MAX = brastel::kFaceEditorSteps.xMax, POSX_MIN = brastel::kFaceEditorSteps.xMin;

    explicit go_Face(brastel::Scene& scene);
    ~go_Face() override;

    int32_t m_selectMode = 403;
    int32_t m_ColorMode = 1;
    int32_t m_nowColorMode = 1;

    void start() override;
    void StartSub();
    // Escape ends the eyedropper; the scene has no other keys.
    bool key(const brastel::ui::KeyChord& k) override;

    void selectMode1();
    void selectMode2();
    void selectMode3();
    void selectMode4();
    void doSelect(int32_t itemID, int32_t itemType, int32_t itemColortype, float defaultscale);
    void setViewItem();
    void delViewItem();
    void setColorBtn();
    void setBtnColor();
    void onColorBtn1();
    void onColorBtn2();
    void onColorBtn3();
    void onColorBtn4();
    void doColorPick();

    void onzoomBtnH();
    void onpannBtnH();
    void onzoomBtnW();
    void onpannBtnW();
    void onupBtn();
    void ondownBtn();
    void onLeftBtn();
    void onRightBtn();
    void lRoBtn();
    void rRoBtn();
    void onBackBtn();
    // The test capture: a screenshot into the data directory's "image.png",
    // as the main scene's share takes it, without sharing. No control of
    // the scene calls it.
    void onTest();
    // The padlock beside the mode's title: locks or frees the shown mode
    // against the main scene's dice. The locks are the main scene's, kept
    // for it while the face scene is open; without a main scene to go back
    // to there is nothing to lock and the padlock stays hidden.
    void onLock();

    std::vector<pref_selectItemPanel*> cells() const;

    // The scene's views, by their names in the layout.
    obj_facePanel* m_obj_facePanel = nullptr;
    obj_msgPanel* m_obj_msgPanel = nullptr;
    obj_eyedropperPanel* m_obj_eyedropperPanel = nullptr;
    brastel::ui::ButtonView* m_colorBtn[4] = {};
    brastel::ui::ImageView* m_img_colorBtn[4] = {};
    brastel::ui::View* m_colorBtnWaku[4] = {};
    brastel::ui::ButtonView* m_modeBtn[4] = {}; // selectMode1 … selectMode4
    brastel::ui::ImageView* m_lockMark[4] = {};   // a small padlock on a locked mode's tab
    brastel::ui::TextView* m_title = nullptr;     // "Face · " and the mode
    SlotLockButton* m_lockBtn = nullptr;
    brastel::ui::ColorPicker* m_colorPicker = nullptr;
    brastel::ui::ScrollView* m_scroll = nullptr;
    brastel::ui::GridView* m_grid = nullptr;
    brastel::ui::View* m_controls = nullptr;
    brastel::ui::View* m_topBar = nullptr;

    static std::unique_ptr<brastel::Scene> build(brastel::SceneContext& context);

private:
    void buildLayout();
    void fitToScreen(brastel::ui::Vec2 visible);
    void switchMode(int index);
    void showStepButtons();
    // The shown mode's name in the title with its padlock, and the small
    // padlocks on the locked modes' tabs.
    void showModeTitle();
    void step(brastel::Step s);
    void offSelectWaku();
    void showChosenColour();
    void showModeColours();
    brastel::Scene& m_scene;
    std::unique_ptr<brastel::widgets::StepBar> m_stepBar;
    bool m_testRunning = false;
};

namespace brastel::editor {
// The builder registered under "S_Face".
std::unique_ptr<Scene> buildFaceScene(SceneContext& context);
} // namespace brastel::editor
