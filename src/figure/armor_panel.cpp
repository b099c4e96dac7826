/*
 * Draws a figure from the process-wide live design into views that are created once, and keeps
 * that design's jewel list in step with what the user does to the jewels. build lays down the
 * views in drawing order, and showPanel then only swaps artwork, tints and placement. Jewel views
 * are disposable: setJW destroys and rebuilds them from the list, while their changes travel back
 * through the hooks into the list. View and list entry are matched by itemAddID. The count text
 * and controls arrive later through setJewelViews, so they are checked for null wherever they are
 * used.
 */
#include "figure/armor_panel.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/figure_layout.h"
#include "core/item_sort.h"
#include "figure/jewel_item_panel.h"
#include "figure/jewel_rules.h"
#include "platform/ui/button_view.h"
#include "platform/ui/render_backend.h"
#include "storage/design_record.h"

using brastel::ui::ImageView;
using brastel::ui::View;
namespace layout = brastel::figure_layout;

using brastel::toRgba;

namespace {

// Back to front: the hair behind the head, the body and what is painted on
// it, the front hair, then the armour from the legs up with the held items
// over the hands; the jewels lie on top of everything.
constexpr int kArmorStack[14] = {11, 2, 1, 5, 6, 7, 8, 9, 10, 3, 4, 12, 13, 14};

// Only the frame's centre is used here. The parent owns the new view, and the returned pointer is
// just for reaching it later.
ImageView* addLayer(View& parent, const char* name, const layout::LayerFrame& frame) {
    auto* img = parent.emplace<ImageView>(name);
    img->setPosition(frame.centreX, frame.centreY);
    return img;
}

const char* kSubNames[3] = {"img1", "img2", "img3"};

// A plain untextured rectangle with an edge along its top.
class DeleteZone final : public View {
public:
    DeleteZone() : View("m_deleteZone") {}
    const char* typeName() const override { return "DeleteZone"; }
    void drawSelf(const brastel::ui::DrawState& state) const override {
        const brastel::ui::Rect r = localRect();
        brastel::ui::drawSpriteQuad(state, *this, nullptr, r, {0.85f, 0.15f, 0.2f, 0.28f});
        // y grows upwards, so the top edge is the last 8 units below r.y + r.h. In a zone 500 high
        // the strip starts 492 above the bottom.
        brastel::ui::drawSpriteQuad(state, *this, nullptr, {r.x, r.y + r.h - 8, r.w, 8}, {1, 0.35f, 0.35f, 0.9f});
    }
};

} // namespace

obj_armorPanel::obj_armorPanel(PanelRole role, brastel::ui::Scheduler* scheduler, std::string name)
    : View(std::move(name)), m_isMain(role == PanelRole::Main), m_scheduler(scheduler) {
    build();
}

obj_armorPanel::~obj_armorPanel() = default;

// Views added earlier are drawn further back, so the order of the calls below is the drawing
// order. Moving one changes what covers what.
void obj_armorPanel::build() {
    // The figure's bounding box, so the panel can be measured and placed.
    setSize(float(layout::kBodyFrame.width), float(layout::kBodyFrame.height));
    // Puts the pivot where the parent's origin falls within the body frame, as a fraction of its
    // height from the bottom. A frame centred at y 100 and 1000 high has its bottom at -400, which
    // gives 400 / 1000 = 0.4. Dividing by 2.0f keeps the half of an odd height.
    setPivot({0.5f, (0 - (layout::kBodyFrame.centreY - layout::kBodyFrame.height / 2.0f)) /
                        float(layout::kBodyFrame.height)});

    // The index into m_layers is the layer's code minus 200, not its depth. Code 203 is therefore
    // created first, behind the body, yet sits at index 3, where showPanel and setSaveData look
    // for it.
    m_layers[3] = addLayer(*this, "hair2", layout::kHairFrame);
    m_bodyBase = addLayer(*this, "bodyBase", layout::kBodyFrame);
    m_bodyBase->setSprite(layout::kBodyBasePath);
    m_layers[0] = addLayer(*this, "bodyInn1", layout::kInnerGarmentFrame);
    m_layers[1] = addLayer(*this, "bodyInn2", layout::kInnerGarmentFrame);

    m_face.build(*this);
    m_layers[2] = addLayer(*this, "hair1", layout::kHairFrame);

    // The stack names each code from 1 to 14 once, so every slot gets its views. m_armor is
    // indexed by the code itself, and element 0 keeps its null pointers.
    for (int code : kArmorStack) {
        ArmorViews& a = m_armor[code];
        a.place = emplace<View>(util_ItemInfo::armorName(code));
        for (int k = 0; k < 3; ++k) {
            a.img[k] = a.place->emplace<ImageView>(kSubNames[k]);
            // The right-hand part of a pair shows the left-hand artwork
            // mirrored; the drawing code only ever turns it about the screen axis.
            if (ItemType::isRightHand(code)) a.img[k]->setRotation(0, 180, 0);
        }
    }

    // Behind the jewels, from the delete line down past the feet.
    m_deleteZone = add(std::make_unique<DeleteZone>());
    m_deleteZone->setSize(1600, 500);
    // With the pivot on the top edge, the position below puts that edge exactly on the delete line
    // and the zone hangs 500 down from it.
    m_deleteZone->setPivot({0.5f, 1.0f});
    m_deleteZone->setPosition(0, brastel::jewel::kDeleteLineY);
    auto* hint = m_deleteZone->emplace<brastel::ui::TextView>("m_deleteHint", "drop here to remove", 84,
                                                              brastel::ui::Rgba{1, 0.85f, 0.85f, 1});
    hint->setPosition(0, -80);
    m_deleteZone->hide();

    m_jewelBasePanel = emplace<View>("m_jewelBasePanel");
}

void obj_armorPanel::showDeleteZone(bool show) {
    // Erase mode wins over the argument: when a drag ends and passes false, the zone stays up as
    // long as the mode is on. On a thumbnail the zone stays hidden as build left it.
    if (m_isMain) m_deleteZone->setVisible(show || m_eraseMode);
}

void obj_armorPanel::setEraseMode(bool on) {
    // The flag has to be set before the call, because showDeleteZone reads it. With the old value
    // still true, switching the mode off would leave the zone visible.
    m_eraseMode = on;
    showDeleteZone(on);
}

bool obj_armorPanel::deleteZoneShown() const { return m_deleteZone->isVisible(); }

void obj_armorPanel::drawArmor(int code) {
    const ArmorSlot& s = util_ItemInfo::armor(code);
    ArmorViews& a = m_armor[code];
    // A centre slot stays at x 0 and can only be flipped about the vertical axis. Other slots take
    // their own x and turn within the screen plane.
    if (ItemType::isCentre(code)) {
        a.place->setRotation(0, s.LR >= 1 ? 180.0f : 0.0f, 0);
        a.place->setPosition(0, s.Y);
    } else {
        a.place->setRotation(0, 0, s.rotate);
        a.place->setPosition(s.X, s.Y);
    }
    a.place->setScale(s.ScaleW, s.Scale, 1);
    const brastel::ui::Rgba tints[3] = {toRgba(s.color(1)), toRgba(s.color(2)), toRgba(s.color(3))};
    a.showPart(code, s.ID, s.colorType, tints);
}

void obj_armorPanel::ArmorViews::showPart(int code, int32_t id, int32_t colorType,
                                          const brastel::ui::Rgba (&tints)[3]) {
    for (int k = 0; k < 3; ++k) {
        // The first image is shown whatever colorType says. A colorType of 2 adds the second image
        // (2 > 1) but not the third (2 > 2 fails), and 0 or 1 leaves the first alone.
        if (k == 0 || colorType > k) {
            img[k]->setSprite(util_ItemSort::armorPartPath(code, id, k + 1));
            img[k]->show();
        } else {
            img[k]->hide();
        }
        img[k]->setTint(tints[k]);
    }
}

void obj_armorPanel::showPanel() {
    using I = util_ItemInfo;
    m_bodyBase->setTint(toRgba(I::face(ItemType::skin).Color1));
    for (int i = 0; i < 4; ++i) {
        const LayerSlot& l = I::layer(200 + i);
        m_layers[i]->setSprite(util_ItemSort::layerPath(200 + i, l.ImgID));
        m_layers[i]->setTint(toRgba(l.color));
    }

    m_face.show(FaceLook::live());

    for (int code : ItemType::kArmorDrawOrder) drawArmor(code);
    setJW();
}

// The angle hook runs before the record's fields replace the live ones, and the loaded hook runs
// last, when the design, views and count already show the record.
void obj_armorPanel::showPanel2(const saveItemInfo& record) {
    if (m_isMain && m_go_Main_onActionRo0) m_go_Main_onActionRo0();
    brastel::applyRecordFields(record);
    delAllJW();
    int32_t j = 0;
    for (const saveJewelInfo& stored : record.jewels()) {
        // Stored jewels get fresh identities from the shared counter, so an itemAddID kept from
        // before the load does not name a jewel of the record.
        util_ItemInfo::g_listJewel.push_back(brastel::jewelFromRecord(stored, j++, m_addItemID++));
    }
    showPanel();
    if (m_isMain) updateCnt();
    if (m_isMain && m_onRecordLoaded) m_onRecordLoaded();
}

// ---- jewels

int32_t obj_armorPanel::addJewel(int32_t itemID, int32_t itemColortype, float defaultscale, Color in_Color) {
    // Adds the jewel to the live list and the count only. It has no view until setJW or showPanel
    // runs, and setCurrenJWItem can find the returned identity only after that.
    structJewel e;
    e.itemID = itemID;
    e.itemColortype = itemColortype;
    // After a jewel of part 5 was last changed to scale 1.4 on the main panel, the next part 5
    // starts at 1.4, while a part 6 starts at defaultscale.
    e.scale = (m_isMain && m_PreisPreSelect && m_PreItemID == itemID) ? m_Prescale : defaultscale;
    e.itemColor1 = in_Color;
    // The place is worked out from the list size before this jewel joins, so the first one gets
    // place 0.
    e.pos = brastel::jewel::newJewelPlace(util_ItemInfo::g_listJewel.size());
    const int32_t id = m_addItemID++;
    e.indexPos = id;
    e.itemAddID = id;
    util_ItemInfo::g_listJewel.push_back(std::move(e));
    updateCnt();
    return id;
}

// An ID of 0 counts as nothing worn. The search goes from the outermost part inwards and ends at a
// face colour, so there is always a result.
Color obj_armorPanel::colourUnderNewJewel() const {
    if (util_ItemInfo::armor(1).ID != 0) return util_ItemInfo::armor(1).Color1;
    // The upper inner garment covers the lower one where both are worn.
    for (int code : {201, 200})
        if (util_ItemInfo::layer(code).ImgID != 0) return util_ItemInfo::layer(code).color;
    return util_ItemInfo::face(403).Color1;
}

JewelCellHooks obj_armorPanel::jewelHooks() {
    // The hooks capture this panel, so they may only go to views that do not outlive it. The jewel
    // views meet this as children of its jewel layer.
    JewelCellHooks h;
    h.pickable = m_isMain;
    h.onPick = [this](pref_jewelItemPanel& j) { setSelect(&j); };
    // Reports the view's present state, with the colour read back from the image's tint, so the
    // list entry receives what is on screen.
    h.onChange = [this](pref_jewelItemPanel& j) {
        jewelInfoChg(j.m_setIndex, j.m_rotate, j.m_nowSacle, j.localPos(), brastel::fromRgba(j.m_itemImg->tint()),
                     j.m_structJewel.itemAddID);
    };
    h.onDelete = [this](pref_jewelItemPanel& j) { onDellItem(j.m_setIndex, &j); };
    h.onDrag = [this](bool dragging) { showDeleteZone(dragging); };
    return h;
}

void obj_armorPanel::setJW() {
    // Destroying the children leaves any pointer to a jewel view dangling, which is why the
    // selection must be cleared in the same method.
    m_jewelBasePanel->destroyChildren();
    // The redraw drops the selection, and the jewel controls with it: shown
    // with nothing selected they would do nothing.
    m_pref_jewelItemPanelSelect = nullptr;
    if (m_moveBtnPanel) m_moveBtnPanel->hide();
    const auto& list = util_ItemInfo::g_listJewel;
    for (size_t i = 0; i < list.size(); ++i) {
        auto* v = m_jewelBasePanel->emplace<pref_jewelItemPanel>();
        v->showObj(jewelHooks(), list[i], int32_t(i));
        v->setWaku(false);
    }
}

void obj_armorPanel::delAllJW() {
    m_jewelBasePanel->destroyChildren();
    m_pref_jewelItemPanelSelect = nullptr;
    if (m_moveBtnPanel) m_moveBtnPanel->hide();
    // The list belongs to the live design, so a thumbnail clears just its own views.
    if (m_isMain) util_ItemInfo::g_listJewel = {};
    forgetLastScale();
}

void obj_armorPanel::forgetLastScale() {
    m_PreisPreSelect = false;
    m_PreItemID = 0;
    m_Prescale = 0;
}

void obj_armorPanel::updateCnt() {
    if (!m_cntText) return;
    m_cntText->setText(std::to_string(util_ItemInfo::g_listJewel.size()) + " / " +
                       std::to_string(util_ItemInfo::MAXItemCnt));
}

void obj_armorPanel::setSelect(pref_jewelItemPanel* view) {
    // The old view is unmarked before the new one is marked, so picking the same jewel twice
    // leaves it marked.
    if (m_pref_jewelItemPanelSelect) m_pref_jewelItemPanelSelect->setWaku(false);
    m_pref_jewelItemPanelSelect = view;
    if (view) view->setWaku(true);
    if (view && m_onJewelSelected) m_onJewelSelected(view->m_structJewel);
    if (m_moveBtnPanel) m_moveBtnPanel->show();
}

void obj_armorPanel::setCurrenJWItem(int32_t itemAddID) {
    // Searches the views rather than the list, so the jewel layer must be built first. An unknown
    // identity leaves the selection as it was.
    for (const auto& child : m_jewelBasePanel->children()) {
        auto* v = dynamic_cast<pref_jewelItemPanel*>(child.get());
        if (v && v->m_structJewel.itemAddID == itemAddID) setSelect(v);
    }
}

void obj_armorPanel::offWaku() {
    if (!m_pref_jewelItemPanelSelect) return;
    m_pref_jewelItemPanelSelect->setWaku(false);
    m_pref_jewelItemPanelSelect = nullptr;
}

void obj_armorPanel::jewelInfoChg(int32_t /*index*/, float rotate, float sacle, Vec2 pos, Color in_color,
                                  int32_t itemAddID) {
    for (structJewel& e : util_ItemInfo::g_listJewel) {
        // Entries are matched by identity because positions shift. After the first of three jewels
        // is deleted, the second moves from 1 to 0 in the list while its view still holds index 1
        // until the redraw.
        if (e.itemAddID != itemAddID) continue;
        e.scale = sacle;
        e.pos = pos;
        e.rotate = rotate;
        e.itemColor1 = in_color;
        if (m_isMain) {
            m_PreisPreSelect = true;
            m_PreItemID = e.itemID;
            m_Prescale = sacle;
        }
    }
}

void obj_armorPanel::onDellItem(int32_t /*index*/, pref_jewelItemPanel* view) {
    // The redraw will destroy this view, so the selection must let go of it now. Otherwise a step
    // button pressed in between would still act on the deleted jewel.
    if (view && view == m_pref_jewelItemPanelSelect) m_pref_jewelItemPanelSelect = nullptr;
    auto& list = util_ItemInfo::g_listJewel;
    if (view) {
        const int32_t id = view->m_structJewel.itemAddID;
        auto it = std::find_if(list.begin(), list.end(), [id](const structJewel& e) { return e.itemAddID == id; });
        // A second delete from the same view before the redraw finds no entry and removes nothing
        // more.
        if (it != list.end()) list.erase(it);
    }
    updateCnt();
    if (m_moveBtnPanel) m_moveBtnPanel->hide();
    // The deleted jewel's view stays on screen until this redraw.
    auto redraw = [this] {
        showPanel();
        // Runs after showPanel, when the deleted jewel's view is gone.
        if (m_sprites) m_sprites->releaseUnused();
    };
    if (m_scheduler) {
        // The delay lets the view that reported the deletion return from its own call before the
        // redraw destroys it.
        m_scheduler->after(0.1, owner(), redraw);
    } else {
        redraw();
    }
}

void obj_armorPanel::onzoomBtn() {
    // As in the step handlers below, a press with no jewel selected does nothing.
    if (auto* v = m_pref_jewelItemPanelSelect) v->zoom();
}
void obj_armorPanel::onpannBtn() {
    if (auto* v = m_pref_jewelItemPanelSelect) v->pann();
}
void obj_armorPanel::onupBtn() {
    if (auto* v = m_pref_jewelItemPanelSelect) v->up();
}
void obj_armorPanel::ondownBtn() {
    if (auto* v = m_pref_jewelItemPanelSelect) v->down();
}
void obj_armorPanel::onLeftBtn() {
    if (auto* v = m_pref_jewelItemPanelSelect) v->left();
}
void obj_armorPanel::onRightBtn() {
    if (auto* v = m_pref_jewelItemPanelSelect) v->right();
}
void obj_armorPanel::onLRoBtn() {
    if (auto* v = m_pref_jewelItemPanelSelect) v->turnLeft();
}
void obj_armorPanel::onRRoBtn() {
    if (auto* v = m_pref_jewelItemPanelSelect) v->turnRight();
}
void obj_armorPanel::onDelBtn() {
    if (auto* v = m_pref_jewelItemPanelSelect) v->doDel();
}
void obj_armorPanel::onDellBtn() { onDelBtn(); }
void obj_armorPanel::doColor(Color in_Color) {
    if (auto* v = m_pref_jewelItemPanelSelect) v->doColor(in_Color);
}

void obj_armorPanel::setJewelViews(View* moveBtnPanel, brastel::ui::TextView* cntText) {
    // Both pointers are borrowed, so the views must stay alive while this panel may use them. The
    // count is written at once, to include jewels that are already in the list.
    m_moveBtnPanel = moveBtnPanel;
    m_cntText = cntText;
    updateCnt();
}

// The caller owns the returned panel, and this object knows it only once setJewelViews hands it
// back. The buttons capture this object, so they must not be pressed after it is destroyed.
brastel::ui::ViewPtr obj_armorPanel::makeJewelControls() {
    using brastel::ui::ButtonView;
    auto panel = std::make_unique<View>("m_moveBtnPanel");
    struct Btn {
        const char* name;
        const char* icon;
        const char* tip;
        void (obj_armorPanel::*handler)();
    };
    static constexpr Btn kButtons[] = {
        {"jw_zoomBtn", "ui/zoom_in", "bigger", &obj_armorPanel::onzoomBtn},
        {"jw_pannBtn", "ui/zoom_out", "smaller", &obj_armorPanel::onpannBtn},
        {"jw_lRoBtn", "ui/rotate_left", "turn left", &obj_armorPanel::onLRoBtn},
        {"jw_rRoBtn", "ui/rotate_right", "turn right", &obj_armorPanel::onRRoBtn},
        {"jw_leftBtn", "ui/left", "left", &obj_armorPanel::onLeftBtn},
        {"jw_upBtn", "ui/up", "up", &obj_armorPanel::onupBtn},
        {"jw_downBtn", "ui/down", "down", &obj_armorPanel::ondownBtn},
        {"jw_rightBtn", "ui/right", "right", &obj_armorPanel::onRightBtn},
        {"jw_delBtn", "ui/delete", "remove", &obj_armorPanel::onDelBtn},
    };
    const float kSide = 104, kGap = 12;
    // Nine buttons and eight gaps: 9 × 104 + 8 × 12 = 1032. The first centre is then -516 + 52 =
    // -464, and steps of 116 bring the ninth to 464, so the row is centred.
    const float total = float(std::size(kButtons)) * kSide + float(std::size(kButtons) - 1) * kGap;
    panel->setSize(total, kSide);
    float x = -total / 2 + kSide / 2;
    for (const Btn& b : kButtons) {
        auto* btn = panel->emplace<ButtonView>(b.name, brastel::ui::Vec2{kSide, kSide});
        const bool del = std::string_view(b.name) == "jw_delBtn";
        btn->setBackground("ui/round", del ? brastel::ui::Rgba{0.78f, 0.22f, 0.24f, 1}
                                           : brastel::ui::Rgba{0.26f, 0.42f, 0.62f, 1});
        btn->setIcon(b.icon, {1, 1, 1, 1}, {64, 64});
        auto handler = b.handler;
        btn->onPress = [this, handler] { (this->*handler)(); };
        btn->setTooltip(b.tip);
        // Removing is one deliberate press; every other button steps.
        if (!del) btn->setRepeat(m_scheduler);
        btn->setPosition(x, 0);
        x += kSide + kGap;
    }
    return panel;
}

void obj_armorPanel::describe(nlohmann::json& out) const {
    out["isMain"] = m_isMain;
    // Counts the jewel views, which can differ from the live list between a change and the next
    // redraw.
    out["jewelCount"] = m_jewelBasePanel ? m_jewelBasePanel->childCount() : 0;
    // 0 can stand for no selection because identities start at 1.
    out["selectedJewel"] = m_pref_jewelItemPanelSelect ? m_pref_jewelItemPanelSelect->m_structJewel.itemAddID : 0;
}

void brastel::addJewelCounterState(ProcessStateTable& table) {
    table.add(
        "obj_armorPanel", [] { obj_armorPanel::m_addItemID = obj_armorPanel::kFirstAddItemID; },
        [](nlohmann::json& into) { into["m_addItemID"] = obj_armorPanel::m_addItemID; });
}
