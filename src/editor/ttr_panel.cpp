#include "editor/ttr_panel.h"

#include <algorithm>
#include <string>

#include "core/item_info.h"
#include "core/msg_panel.h"
#include "core/pref_keys.h"
#include "core/ui_sprites.h"
#include "editor/go_main.h"
#include "editor/select_panel.h"
#include "platform/i18n.h"
#include "platform/ui/image_view.h"
#include "platform/util.h"
#include "storage/design_record.h"
#include "storage/save_data.h"
#include "widgets/editor_look.h"

namespace ui = brastel::ui;
namespace ed = brastel::editor;
using namespace brastel::editor_look;

namespace {

// Large enough to reach past the screen's edges at any shape.
constexpr float kCover = 6000;
// How far the highlight reaches around its control, and its border.
constexpr float kHolePad = 14;
constexpr float kBorder = 10;
// The card: its width, the gap to the highlight and the margin it keeps
// from the screen's edges.
constexpr float kCardW = 960;
constexpr float kCardGap = 34;
constexpr float kEdgeMargin = 24;
constexpr float kTextSize = 46;
constexpr float kLineHeight = 60;
constexpr float kCardRow = 110; // the step count and the skip button

constexpr ui::Rgba kDim{0.02f, 0.01f, 0.05f, 0.7f};
constexpr ui::Rgba kGlow{kAccentTint.r, kAccentTint.g, kAccentTint.b, 0.35f};
constexpr ui::Rgba kCardTint{0.98f, 0.96f, 0.91f, 1};
constexpr ui::Rgba kSoftInk{0.40f, 0.35f, 0.48f, 1};
constexpr ui::Rgba kSkipTint{0.82f, 0.79f, 0.86f, 1};

// Canvas rectangle of a view's drawn area (the bounding box of its corners).
ui::Rect worldBounds(const ui::View& v) {
    const ui::Rect r = v.localRect();
    const ui::Vec2 corners[4] = {v.localToWorld({r.x, r.y}), v.localToWorld({r.x + r.w, r.y}),
                                 v.localToWorld({r.x, r.y + r.h}), v.localToWorld({r.x + r.w, r.y + r.h})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const ui::Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

ui::Rect grown(ui::Rect r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

// Everything but the hole, dimmed: four plain rectangles, which every
// renderer fills without a texture.
class Spotlight final : public ui::View {
public:
    Spotlight() : View("m_ttrDim") { setSize(kCover, kCover); }
    const char* typeName() const override { return "TtrDim"; }
    // `visible`: the canvas the screen shows; the dim reaches just past it
    // (the software renderer drops triangles far outside its target).
    void setHole(ui::Rect hole, ui::Vec2 visible) {
        m_hole = hole;
        m_far = {visible.x / 2 + 8, visible.y / 2 + 8};
        markRedraw();
    }
    void drawSelf(const ui::DrawState& state) const override {
        const ui::Vec2 f = m_far;
        const ui::Rect& h = m_hole;
        ui::drawSpriteQuad(state, *this, nullptr, {-f.x, h.y + h.h, 2 * f.x, f.y - (h.y + h.h)}, kDim);
        ui::drawSpriteQuad(state, *this, nullptr, {-f.x, -f.y, 2 * f.x, h.y + f.y}, kDim);
        ui::drawSpriteQuad(state, *this, nullptr, {-f.x, h.y, h.x + f.x, h.h}, kDim);
        ui::drawSpriteQuad(state, *this, nullptr, {h.x + h.w, h.y, f.x - (h.x + h.w), h.h}, kDim);
    }

private:
    ui::Rect m_hole;
    ui::Vec2 m_far;
};

// The bright border of a highlight, inside its rectangle, with a softer band
// outside it.
class HighlightFrame final : public ui::View {
public:
    HighlightFrame() : View("m_ttrFrame") {}
    const char* typeName() const override { return "TtrFrame"; }
    void drawSelf(const ui::DrawState& state) const override {
        const ui::Rect r = localRect();
        band(state, r, kBorder, kAccentTint);
        band(state, grown(r, kBorder), kBorder, kGlow);
    }

private:
    void band(const ui::DrawState& state, ui::Rect r, float t, ui::Rgba c) const {
        ui::drawSpriteQuad(state, *this, nullptr, {r.x, r.y + r.h - t, r.w, t}, c);
        ui::drawSpriteQuad(state, *this, nullptr, {r.x, r.y, r.w, t}, c);
        ui::drawSpriteQuad(state, *this, nullptr, {r.x, r.y + t, t, r.h - 2 * t}, c);
        ui::drawSpriteQuad(state, *this, nullptr, {r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c);
    }
};

int lineCount(std::string_view text) { return 1 + int(std::count(text.begin(), text.end(), '\n')); }

} // namespace

obj_ttrPanel::obj_ttrPanel(go_Main& main, obj_selectPanel& editor)
    : View("obj_ttrPanel"), m_main(main), m_editor(editor) {
    // Taps that miss the highlight land here and do nothing.
    setSize(kCover, kCover);
    setBlocksInput(true);
    m_dim = add(std::make_unique<Spotlight>());

    const auto steps = ed::ttrSteps();
    for (size_t i = 0; i < steps.size(); ++i) {
        auto* b = emplace<ui::ButtonView>(std::string(steps[i].highlight), ui::Vec2{100, 100});
        b->emplace<HighlightFrame>();
        b->onPress = [this, i] { onStep(i); };
        b->hide();
        m_ttrBtn.push_back(b);
    }

    m_ttrCard = emplace<ui::View>("m_ttrCard");
    m_ttrCard->emplace<ui::ImageView>("m_ttrCardBack", brastel::ui_sprites::kPanelBack, kCardTint);
    m_ttrText = m_ttrCard->emplace<ui::TextView>("m_ttrText", "", kTextSize, kInk);
    m_ttrText->setBold(true);
    m_ttrStepText = m_ttrCard->emplace<ui::TextView>("m_ttrStepText", "", 34, kSoftInk);
    m_ttrSkipBtn = m_ttrCard->emplace<ui::ButtonView>("onTtrSkip", ui::Vec2{330, 88});
    m_ttrSkipBtn->setBackground(brastel::ui_sprites::kButtonBack, kSkipTint)->setSize(330, 88);
    m_ttrSkipBtn->setLabel("Skip tutorial", 38, kInk);
    m_ttrSkipBtn->onPress = [this] { onTtrSkip(); };
    setVisible(false);
}

ui::View* obj_ttrPanel::control(size_t step) const {
    const auto steps = ed::ttrSteps();
    if (step >= steps.size()) return nullptr;
    return m_main.scene().root().find(ed::ttrControlPath(steps[step]));
}

void obj_ttrPanel::showPanel() {
    hideBtn();
    show();
    raise();
    showStep(0);
}

void obj_ttrPanel::hidePanel() {
    hide();
    hideBtn();
}

void obj_ttrPanel::hideBtn() {
    for (ui::ButtonView* b : m_ttrBtn) b->hide();
    m_current = kNone;
}

void obj_ttrPanel::onTtrSkip() {
    util::showAppXLog("onTtrSkip");
    finish();
}

void obj_ttrPanel::onStep(size_t step) {
    const ed::TtrStep& s = ed::ttrSteps()[step];
    util::showAppXLog(std::string(s.handler));
    if (s.action == ed::TtrAction::Finish) {
        finish();
        return;
    }
    perform(s);
    hideBtn();
    raise();
    showStep(firstReachable(step + 1));
}

void obj_ttrPanel::perform(const ed::TtrStep& s) {
    using A = ed::TtrAction;
    switch (s.action) {
    case A::Pick: m_editor.doSelect(s.itemID, s.itemType, s.colorType, s.scale); break;
    case A::Next: m_editor.onNextBtn(); break;
    case A::Preview: m_main.onPREVIEWBtn(); break;
    case A::DismissPreview: m_main.onswBack(); break;
    case A::OpenSave: m_main.onSave(); break;
    case A::Save: {
        // A tutorial left after this step and taken again would otherwise
        // add its design once more on every run.
        const saveItemInfo design = brastel::recordFromLiveDesign();
        const auto& saved = util_SaveData::g_saveItemInfoArr;
        const bool present =
            std::any_of(saved.begin(), saved.end(), [&](const saveItemInfo& r) { return r.sameDesign(design); });
        if (present) {
            m_main.hideSave();
        } else {
            m_main.doSave();
        }
        break;
    }
    case A::OpenLoad: m_main.onLoad(); break;
    case A::Finish: break;
    }
}

size_t obj_ttrPanel::firstReachable(size_t step) const {
    const auto steps = ed::ttrSteps();
    for (; step + 1 < steps.size(); ++step) {
        // A step's own view to reveal counts as on screen: showStep shows it.
        if (!steps[step].reveal.empty()) return step;
        const ui::View* c = control(step);
        if (c && c->shownInHierarchy()) return step;
    }
    return steps.size() - 1;
}

void obj_ttrPanel::showStep(size_t step) {
    const ed::TtrStep& s = ed::ttrSteps()[step];
    if (!s.reveal.empty())
        if (ui::View* v = m_main.scene().root().find(s.reveal)) v->show();
    m_current = step;
    m_ttrBtn[step]->show();
    m_ttrText->setText(std::string(s.text));
    m_ttrStepText->setText(
        brastel::fill(brastel::tr("Step {1} of {2}"), {std::to_string(step + 1), std::to_string(m_ttrBtn.size())}));
    // On the last step the highlight itself finishes.
    m_ttrSkipBtn->setVisible(step + 1 < m_ttrBtn.size());
    place(m_main.scene().visibleCanvas());
}

void obj_ttrPanel::raise() {
    bringToFront();
    // A message a step's action opened stays readable and can be closed.
    ui::View* root = parent();
    if (!root) return;
    std::vector<ui::View*> messages;
    for (const auto& child : root->children())
        if (dynamic_cast<obj_msgPanel*>(child.get()) && child->isVisible()) messages.push_back(child.get());
    for (ui::View* m : messages) m->bringToFront();
}

void obj_ttrPanel::place(ui::Vec2 visible) {
    if (m_current == kNone) return;
    ui::Rect target{-160, -70, 320, 140}; // the middle, for a control that is gone
    if (const ui::View* c = control(m_current); c && c->shownInHierarchy()) {
        target = worldBounds(*c);
        const ui::Vec2 lo = screenToLocal({target.x, target.y}), hi = screenToLocal({target.x + target.w, target.y + target.h});
        target = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    const ui::Rect hole = grown(target, kHolePad);
    static_cast<Spotlight*>(m_dim)->setHole(hole, visible);
    ui::ButtonView* b = m_ttrBtn[m_current];
    b->setPosition(hole.x + hole.w / 2, hole.y + hole.h / 2);
    b->setSize(hole.w, hole.h);
    b->childAt(0)->setSize(hole.w, hole.h);

    // The card goes below the highlight when it fits there, else above it,
    // and keeps inside the screen; it never covers the highlight.
    const int lines = lineCount(m_ttrText->text());
    const float w = std::min(kCardW, visible.x - 2 * kEdgeMargin);
    const float h = 56 + kLineHeight * float(lines) + kCardRow;
    const float top = visible.y / 2 - kEdgeMargin, bottom = -visible.y / 2 + kEdgeMargin;
    const float roomBelow = (hole.y - kCardGap) - bottom, roomAbove = top - (hole.y + hole.h + kCardGap);
    const bool middle = ed::ttrSteps()[m_current].card == ed::TtrCard::LowerMiddle && hole.y > 0;
    float cy;
    if (middle) {
        cy = -visible.y / 4;
    } else if (roomBelow >= h || roomBelow >= roomAbove) {
        cy = hole.y - kCardGap - h / 2;
    } else {
        cy = hole.y + hole.h + kCardGap + h / 2;
    }
    const float halfRoom = visible.x / 2 - kEdgeMargin - w / 2;
    const float cx = middle ? 0 : std::clamp(hole.x + hole.w / 2, -halfRoom, halfRoom);
    m_ttrCard->setPosition(cx, cy);
    m_ttrCard->setSize(w, h);
    m_ttrCard->childAt(0)->setSize(w, h);
    m_ttrText->setPosition(0, h / 2 - 28 - kLineHeight * float(lines) / 2);
    m_ttrStepText->setPosition(-w / 2 + 150, -h / 2 + kCardRow / 2);
    m_ttrSkipBtn->setPosition(w / 2 - 195, -h / 2 + kCardRow / 2);
}

void obj_ttrPanel::finish() {
    brastel::PrefStore& prefs = m_main.context().prefs();
    prefs.setInt(brastel::pref_keys::kTtrEnd, 1);
    // Unsaved, the next launch starts the walk-through again.
    prefs.saveOrWarn("the end of the walk-through");
    util_SaveData::g_TtrEnd = 1;
    util_ItemInfo::resetData();
    hidePanel();
    m_main.context().requestScene("S_Start");
}

void brastel::editor::addTutorialPanel(go_Main& c, Scene& scene) {
    auto* panel = scene.root().add(std::make_unique<obj_ttrPanel>(c, *c.m_obj_selectPanel));
    c.m_startTutorial = [panel] { panel->showPanel(); };
    scene.addLayoutHandler([panel](ui::Vec2 visible) { panel->place(visible); });
}
