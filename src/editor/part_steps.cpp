/*
 * Answers questions about a slot code and edits the live design held in util_ItemInfo, with no
 * view involved. The walk functions turn a code into a position in kSlotWalk and back, while the
 * others branch on whether the code is armour, a layer or the jewels. Readers and writers share
 * the same slots, so what applyPartPick or applyStep writes is what currentPart and slotColor give
 * next.
 */
#include "editor/part_steps.h"

#include <algorithm>

#include "core/item_sort.h"

namespace brastel::editor {
namespace {

// A code outside the walk counts as position 0, so nextSlot gives 201 for it and prevSlot gives
// 200.
size_t walkIndex(int32_t code) {
    auto it = std::find(kSlotWalk.begin(), kSlotWalk.end(), code);
    return it == kSlotWalk.end() ? 0 : size_t(it - kSlotWalk.begin());
}

bool servesUniform(int32_t code) { return ItemType::isPaired(code); }
bool servesApart(int32_t code) { return ItemType::isCentre(code); }

} // namespace

int32_t nextSlot(int32_t code) {
    size_t i = walkIndex(code);
    // The clamp holds the walk at its end: code 100 is at index 18 of 19, and min(19, 18) leaves
    // it there.
    return kSlotWalk[std::min(i + 1, kSlotWalk.size() - 1)];
}

int32_t prevSlot(int32_t code) {
    size_t i = walkIndex(code);
    return kSlotWalk[i == 0 ? 0 : i - 1];
}

ControlsGroup controlsGroupOf(int32_t code) {
    if (code == ItemType::jewel) return ControlsGroup::Jewel;
    if (ItemType::isCentre(code)) return ControlsGroup::Centre;
    if (ItemType::isPaired(code)) return ControlsGroup::Paired;
    return ControlsGroup::Layer;
}

int stripConstraintCount(int32_t code) { return int(util_ItemSort::tableFor(code).size()) + 1; }

bool applyStep(Step step, int32_t code, const StepRules& rules) {
    // The four moves have no test of their own in the switch, so this check alone keeps layers and
    // jewels away from armor(code).
    if (!ItemType::isArmor(code)) return false;
    switch (step) {
    case Step::Zoom:
    case Step::Pann:
    case Step::RotateLeft:
    case Step::RotateRight:
        if (!servesUniform(code)) return false;
        break;
    case Step::ZoomH:
    case Step::PannH:
    case Step::ZoomW:
    case Step::PannW:
        if (!servesApart(code)) return false;
        break;
    case Step::Up:
    case Step::Down:
    case Step::Left:
    case Step::Right: break;
    }
    applyStepRule(step, rules, util_ItemInfo::armor(code));
    return true;
}

void applyPartPick(int32_t code, int32_t itemID, int32_t itemColortype, float defaultscale) {
    if (ItemType::isArmor(code)) {
        ArmorSlot& s = util_ItemInfo::armor(code);
        // The slot walk re-applies the part already worn, and returning here keeps the sizes the
        // user gave it.
        if (s.ID == itemID) return;
        s.ID = itemID;
        s.colorType = itemColortype;
        s.Scale = defaultscale;
        s.ScaleW = defaultscale;
    } else if (ItemType::isLayer(code)) {
        LayerSlot& l = util_ItemInfo::layer(code);
        l.ImgID = itemID;
        l.colorType = itemColortype;
    }
}

CurrentPart currentPart(int32_t code) {
    if (ItemType::isArmor(code)) {
        const ArmorSlot& s = util_ItemInfo::armor(code);
        return {s.ID, s.colorType, s.Scale};
    }
    if (ItemType::isLayer(code)) {
        const LayerSlot& l = util_ItemInfo::layer(code);
        return {l.ImgID, l.colorType, 1.0f};
    }
    return {};
}

int32_t slotColorType(int32_t code) {
    if (ItemType::isArmor(code)) return util_ItemInfo::armor(code).colorType;
    if (ItemType::isLayer(code)) return util_ItemInfo::layer(code).colorType;
    if (code == ItemType::jewel) return util_ItemInfo::g_jewelcolorType;
    return 1;
}

Color* slotColor(int32_t code, int k) {
    // The pointer leads into the live design. With k = 2, a layer or the jewel slot falls through
    // to nullptr on the next line.
    if (ItemType::isArmor(code) && k >= 1 && k <= 3) return &util_ItemInfo::armor(code).color(k);
    if (k != 1) return nullptr;
    if (ItemType::isLayer(code)) return &util_ItemInfo::layer(code).color;
    if (code == ItemType::jewel) return &util_ItemInfo::g_jewelColor1;
    return nullptr;
}

} // namespace brastel::editor
