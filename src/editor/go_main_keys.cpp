// The main scene's keyboard. A key presses the control a user would tap, and
// only when a tap could reach it right now: a dialog over the editor, the
// preview or the tutorial's dimmed surround blocks the key as it blocks the
// pointer, and the handlers' own limits apply unchanged. While the tutorial
// runs, a key whose control is the one highlighted presses the highlight, so
// the walk-through moves on as after a tap.
#include <array>
#include <string_view>

#include "editor/go_main.h"
#include "editor/ttr_panel.h"
#include "platform/ui/tap_check.h"
#include "widgets/confirm_panel.h"

namespace ui = brastel::ui;

namespace {

// Buttons that close a panel or dismiss a dialog without acting.
constexpr std::array<std::string_view, 10> kCancelNames = {
    "hidePanl",     "hidePanel",    "hideStoreMsg", "hideSave",        "hidedlDataKakuninnPanel",
    "hideKakuninn", "hideFilePath", "onCancel",     "selectItemClose", "hideEyedropper"};
// Accept buttons of dialogs that are not a ConfirmPanel.
constexpr std::array<std::string_view, 1> kAcceptNames = {"selectItem2"};

template <size_t N>
bool named(const ui::View& v, const std::array<std::string_view, N>& names) {
    for (std::string_view n : names)
        if (v.name() == n) return true;
    return false;
}

// The tutorial's highlight standing over `v`, when the tutorial shows and
// its current step is v's control.
ui::View* tutorialHighlight(const ui::TapCheck& check, ui::View& v) {
    for (ui::View* p = check.coveredBy; p; p = p->parent()) {
        auto* ttr = dynamic_cast<obj_ttrPanel*>(p);
        if (!ttr) continue;
        const size_t step = ttr->currentStep();
        if (step == obj_ttrPanel::kNone || ttr->control(step) != &v) return nullptr;
        return check.coveredBy;
    }
    return nullptr;
}

// Presses `v` as a tap on its centre would; false when a tap could not
// reach it.
bool pressIfReachable(ui::View& root, ui::View* v) {
    if (!v) return false;
    const ui::TapCheck check = ui::checkTappable(root, *v);
    ui::View* target = check.reachable() ? check.target : nullptr;
    if (!target && check.reach == ui::TapCheck::Reach::Covered) target = tutorialHighlight(check, *v);
    if (!target) return false;
    if (auto* b = dynamic_cast<ui::ButtonView*>(target)) b->press();
    else target->onTap({});
    return true;
}

// The first of `names` that a tap reaches, pressed `times` times.
bool pressFirst(ui::View& root, std::initializer_list<std::string_view> names, int times = 1) {
    for (std::string_view name : names) {
        for (ui::View* v : root.findAll(name)) {
            if (!v->shownInHierarchy()) continue;
            bool pressed = false;
            for (int i = 0; i < times; ++i) pressed = pressIfReachable(root, v) || pressed;
            if (pressed) return true;
        }
    }
    return false;
}

// The topmost reachable cancel button in drawing order: the top dialog's or
// panel's.
ui::ButtonView* topCancel(ui::View& root) {
    ui::ButtonView* top = nullptr;
    root.forEach([&](ui::View& v) {
        auto* b = dynamic_cast<ui::ButtonView*>(&v);
        if (b && named(v, kCancelNames) && v.shownInHierarchy() && ui::checkTappable(root, v).reachable()) top = b;
    });
    return top;
}

// Enter on the dialog whose cancel button is `cancel`: its accept button, or
// the close button of a plain message.
bool confirm(ui::View& root, ui::ButtonView& cancel) {
    ui::View* dialog = cancel.parent();
    if (!dialog) return false;
    if (auto* c = dynamic_cast<ConfirmPanel*>(dialog)) return pressIfReachable(root, c->m_acceptBtn);
    for (const auto& child : dialog->children())
        if (named(*child, kAcceptNames)) return pressIfReachable(root, child.get());
    const std::string_view type = dialog->typeName();
    if (type == "MsgPanel" || cancel.name() == "hideStoreMsg") return pressIfReachable(root, &cancel);
    return false;
}

} // namespace

bool go_Main::key(const ui::KeyChord& k) {
    ui::View& root = m_scene.root();
    if (k.is("escape")) {
        if (ui::ButtonView* cancel = topCancel(root)) return pressIfReachable(root, cancel);
        // Out of preview, whichever of its layers shows.
        if (m_swBack->shownInHierarchy() && !pressIfReachable(root, m_swBack)) return false;
        if (m_hideBtn2->shownInHierarchy() && !pressIfReachable(root, m_hideBtn2)) return false;
        return pressFirst(root, {"m_backPREVIEWBtn"});
    }
    if (k.is("return")) {
        ui::ButtonView* cancel = topCancel(root);
        return cancel && confirm(root, *cancel);
    }
    if (k.is("z", true)) return pressFirst(root, {"onUndo"});
    if (k.is("z", true, true) || k.is("y", true)) return pressFirst(root, {"onRedo"});
    if (k.is("s", true)) return pressFirst(root, {"m_saveBtn"});
    if (k.is("r")) return pressFirst(root, {"onRandom"});
    if (k.is("o", true)) return pressFirst(root, {"m_loadBtn"});
    if (k.is("pageup")) return pressFirst(root, {"m_backBtn"});
    if (k.is("pagedown")) return pressFirst(root, {"m_nextBtn"});
    if (k.is("delete")) return pressFirst(root, {"jw_delBtn"});
    // Moving and sizing: the selected jewel's buttons when they show, else
    // the part's; with Shift, five steps at once (one undo step).
    if (k.ctrl || k.alt) return false;
    const int times = k.shift ? 5 : 1;
    struct Step {
        std::string_view key, jewel, part;
    };
    static constexpr Step kSteps[] = {
        {"left", "jw_leftBtn", "m_leftBtn"}, {"right", "jw_rightBtn", "m_rightBtn"},
        {"up", "jw_upBtn", "m_upBtn"},       {"down", "jw_downBtn", "m_downBtn"},
        {"plus", "jw_zoomBtn", "m_zoomBtn"}, {"minus", "jw_pannBtn", "m_pannBtn"},
    };
    for (const Step& s : kSteps)
        if (k.key == s.key && pressFirst(root, {s.jewel, s.part}, times)) return true;
    // Parts sized by width and height apart grow or shrink both ways.
    if (k.key == "plus" || k.key == "minus") {
        const bool plus = k.key == "plus";
        const bool wide = pressFirst(root, {plus ? "m_zoomBtnW" : "m_pannBtnW"}, times);
        const bool tall = pressFirst(root, {plus ? "m_zoomBtnH" : "m_pannBtnH"}, times);
        return wide || tall;
    }
    return false;
}
