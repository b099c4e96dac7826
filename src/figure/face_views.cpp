/*
 * Builds the mouth, eye and eyebrow views once and redraws them from a FaceLook value.
 * FaceLook::live fills such a value from the live design, while a caller drawing a stored record
 * fills one itself, so show never needs to know the source. build must run before show, which uses
 * the view pointers without checking them.
 */
#include "figure/face_views.h"

#include "core/color_rgba.h"
#include "core/item_info.h"
#include "core/item_sort.h"

using brastel::toRgba;
using brastel::ui::ImageView;
using brastel::ui::View;

namespace {
const char* kSubNames[4] = {"img1", "img2", "img3", "img4"};
} // namespace

void FaceViews::build(View& parent) {
    m_mouth = parent.emplace<View>("mouth");
    for (int k = 0; k < 3; ++k) m_mouthImg[k] = m_mouth->emplace<ImageView>(kSubNames[k]);
    const char* eyeNames[2] = {"eyeL", "eyeR"};
    const char* browNames[2] = {"eyeBL", "eyeBR"};
    for (int side = 0; side < 2; ++side) {
        m_eye[side] = parent.emplace<View>(eyeNames[side]);
        for (int k = 0; k < 4; ++k) m_eyeImg[side][k] = m_eye[side]->emplace<ImageView>(kSubNames[k]);
    }
    for (int side = 0; side < 2; ++side) {
        m_eyeB[side] = parent.emplace<View>(browNames[side]);
        m_eyeBImg[side] = m_eyeB[side]->emplace<ImageView>(kSubNames[0]);
    }
}

// Colours are numbered from 1 in the slot but from 0 in the look, so color(1) lands in colours[0].
// Entries past a part's own count keep their default.
FaceLook FaceLook::live() {
    auto part = [](int code, int colours) {
        const FaceSlot& f = util_ItemInfo::face(code);
        FacePartLook p{f.ID, f.X, f.Y, f.rotate, f.Scale, f.ScaleW, {}};
        for (int k = 1; k <= colours; ++k) p.colours[k - 1] = toRgba(f.color(k));
        return p;
    };
    return {part(ItemType::mouth, 3), part(ItemType::eye, 4), part(ItemType::eyeB, 1), true};
}

void FaceViews::show(const FaceLook& look) {
    const FacePartLook& lip = look.mouth;
    m_mouth->setPosition(0, lip.y);
    // Width scale goes to x and the plain scale to y. When sized is false the view's present scale
    // stays untouched.
    if (look.sized) m_mouth->setScale(lip.scaleW, lip.scale, 1);
    const int lipLayer[3] = {1, 0, 2}; // the colour each layer takes
    for (int k = 0; k < 3; ++k) {
        m_mouthImg[k]->setSprite(util_ItemSort::mouthPath(lip.id, k + 1));
        m_mouthImg[k]->setTint(lip.colours[lipLayer[k]]);
    }

    const FacePartLook& eye = look.eye;
    const FacePartLook& brow = look.eyebrow;
    for (int side = 0; side < 2; ++side) {
        // Side 1 negates x and turns 180 degrees about the vertical axis: an eye at x = 30 gets
        // its twin at x = -30. Both sides take the same rotate value, since the half turn already
        // mirrors the tilt.
        const float sign = side == 0 ? 1.0f : -1.0f;
        const float flip = side == 0 ? 0.0f : 180.0f;
        m_eye[side]->setRotation(0, flip, eye.rotate);
        m_eye[side]->setPosition(sign * eye.x, eye.y);
        if (look.sized) m_eye[side]->setScale(eye.scaleW, eye.scale, 1);
        for (int k = 0; k < 4; ++k) {
            m_eyeImg[side][k]->setSprite(util_ItemSort::eyePath(eye.id, k + 1));
            m_eyeImg[side][k]->setTint(eye.colours[k]);
        }
        m_eyeB[side]->setRotation(0, flip, brow.rotate);
        m_eyeB[side]->setPosition(sign * brow.x, brow.y);
        if (look.sized) m_eyeB[side]->setScale(brow.scaleW, brow.scale, 1);
        m_eyeBImg[side]->setSprite(util_ItemSort::eyebrowPath(brow.id));
        m_eyeBImg[side]->setTint(brow.colours[0]);
    }
}
