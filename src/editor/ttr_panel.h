// The tutorial over the main scene: one highlight at a time over the control
// it stands for, the rest of the screen dimmed and closed to input, and a
// card that says what to do. Pressing the highlight performs that control's
// action through the same handler and moves on (editor/ttr_steps.h).
#pragma once

#include <cstddef>
#include <vector>

#include "core/scene.h"
#include "editor/ttr_steps.h"
#include "platform/ui/button_view.h"
#include "platform/ui/text_view.h"

class go_Main;
class obj_selectPanel;

class obj_ttrPanel : public brastel::ui::View {
public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    // Hidden until showPanel(). The controller and the part editor belong to
    // the same scene and outlive the panel's handlers.
    obj_ttrPanel(go_Main& main, obj_selectPanel& editor);
    const char* typeName() const override { return "TtrPanel"; }

    // Hides every highlight, shows the first and the panel.
    void showPanel();
    void hidePanel();
    // Hides all 43 highlights.
    void hideBtn();
    // Ends the tutorial as its last step does, from any step.
    void onTtrSkip();

    // Index of the step whose highlight shows, or kNone.
    size_t currentStep() const { return m_current; }
    // The highlights in step order (m_ttrBtn_INN1Select ... m_ttrBtn13).
    const std::vector<brastel::ui::ButtonView*>& highlights() const { return m_ttrBtn; }
    // The control a step stands for in the scene, or nullptr.
    brastel::ui::View* control(size_t step) const;

    // Puts the highlight, the dimmed surround and the card where the shown
    // step's control is now (after a step, and when the screen changes).
    void place(brastel::ui::Vec2 visible);

    brastel::ui::View* m_ttrCard = nullptr;
    brastel::ui::TextView* m_ttrText = nullptr;
    brastel::ui::TextView* m_ttrStepText = nullptr;
    brastel::ui::ButtonView* m_ttrSkipBtn = nullptr;

private:
    void onStep(size_t step);
    void perform(const brastel::editor::TtrStep& step);
    void showStep(size_t step);
    // The first step from `step` on whose control is on screen; the last
    // step is never passed over.
    size_t firstReachable(size_t step) const;
    // Back on top of the panels a step opened (they raise themselves), but
    // under a message that a step's action put up.
    void raise();
    void finish();

    go_Main& m_main;
    obj_selectPanel& m_editor;
    std::vector<brastel::ui::ButtonView*> m_ttrBtn;
    brastel::ui::View* m_dim = nullptr;
    size_t m_current = kNone;
};

namespace brastel::editor {
// Adds the tutorial to the main scene and sets go_Main::m_startTutorial.
void addTutorialPanel(go_Main& c, Scene& scene);
} // namespace brastel::editor
