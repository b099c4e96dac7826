/*
 * Holds the face editor's decisions by mode code and applies them to the live slots in
 * util_ItemInfo, so the scene can offer and run a step from the same rule.
 */
#include "editor/face_modes.h"

namespace brastel::editor {

bool faceStepServes(int32_t code, Step step) {
    switch (step) {
    case Step::ZoomH:
    case Step::PannH:
    case Step::ZoomW:
    case Step::PannW:
    case Step::Up:
    case Step::Down: return code == ItemType::mouth || code == ItemType::eye || code == ItemType::eyeB;
    case Step::Left:
    case Step::Right:
    case Step::RotateLeft:
    case Step::RotateRight: return code == ItemType::eye || code == ItemType::eyeB;
    case Step::Zoom:
    case Step::Pann: return false;
    }
    return false;
}

// The mode is checked before the slot is touched, so a refused step leaves the design as it was.
bool applyFaceStep(Step step, int32_t code, const StepRules& rules) {
    if (!faceStepServes(code, step)) return false;
    applyStepRule(step, rules, util_ItemInfo::face(code));
    return true;
}

// A code outside the four modes changes nothing.
void applyFacePick(int32_t code, int32_t itemID, int32_t itemColortype) {
    FaceSlot& f = util_ItemInfo::face(code);
    switch (code) {
    case ItemType::mouth:
        f.ID = itemID;
        f.colorType = itemColortype;
        break;
    case ItemType::eye:
    case ItemType::eyeB: f.ID = itemID; break;
    case ItemType::skin: f.colorType = itemColortype; break;
    default: break;
    }
}

int32_t faceCurrentID(int32_t code) { return util_ItemInfo::face(code).ID; }

int32_t faceColorType(int32_t code) { return util_ItemInfo::face(code).colorType; }

Color* faceColor(int32_t code, int k) {
    // Buttons count from 1: for the mouth k = 3 gives its third colour and k = 4 gives nullptr, so
    // callers must test the result.
    const int fields = code == ItemType::eye ? 4 : code == ItemType::mouth ? 3 : 1;
    if (k < 1 || k > fields) return nullptr;
    return &util_ItemInfo::face(code).color(k);
}

} // namespace brastel::editor
