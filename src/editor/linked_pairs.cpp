#include "editor/linked_pairs.h"

namespace brastel::editor {
namespace {

int32_t leftOf(int32_t code) {
    if (!partnerOf(code)) return 0;
    return ItemType::isRightHand(code) ? code - 1 : code;
}

} // namespace

int32_t partnerOf(int32_t code) {
    // The paired codes sit next to each other, left first.
    if (!ItemType::isPaired(code)) return 0;
    return ItemType::isRightHand(code) ? code - 1 : code + 1;
}

ArmorSlot mirrored(const ArmorSlot& side) {
    ArmorSlot out = side;
    // 0 - v rather than -v, so a part on the centre line or unturned stays
    // +0 and the dumps of a symmetric pair read the same on both sides.
    out.X = 0.0f - side.X;
    out.rotate = 0.0f - side.rotate;
    return out;
}

bool mirrorToPartner(int32_t code) {
    const int32_t partner = partnerOf(code);
    if (!partner) return false;
    util_ItemInfo::armor(partner) = mirrored(util_ItemInfo::armor(code));
    return true;
}

bool LinkedPairs::linked(int32_t code) const {
    const int32_t left = leftOf(code);
    return left && m_leftCodes.count(left) != 0;
}

void LinkedPairs::setLinked(int32_t code, bool on) {
    const int32_t left = leftOf(code);
    if (!left) return;
    if (on) m_leftCodes.insert(left);
    else m_leftCodes.erase(left);
}

} // namespace brastel::editor
