// The face parts of a figure as views, drawn from the live design: the
// mouth's three layers, both eyes with four layers each and both eyebrows.
// The right eye and eyebrow are the left ones turned about the vertical
// axis and placed at -x, so the two always mirror each other. The figure
// panel and the face editor's close-up draw the face through this one class.
#pragma once

#include <cstdint>

#include "platform/ui/image_view.h"

// What the face parts show: one part, its place and size, and its colours in
// the order of its fields (g_lipColor1 … , g_eyeColor1 …).
struct FacePartLook {
    int32_t id = 0;
    float x = 0, y = 0, rotate = 0;
    float scale = 1, scaleW = 1;
    brastel::ui::Rgba colours[4];
};
struct FaceLook {
    FacePartLook mouth, eye, eyebrow;
    // Whether the parts take their sizes (a record's thumbnail keeps the
    // built ones).
    bool sized = true;
    // The live design's face.
    static FaceLook live();
};

class FaceViews {
public:
    // Adds the views "mouth", "eyeL", "eyeR", "eyeBL" and "eyeBR" (each with
    // its layers "img1" …) to `parent`, in that drawing order.
    void build(brastel::ui::View& parent);
    // Sprites, tints and transforms. The mouth's first two layers take the
    // lip colours crossed: layer 1 (teeth) colour 2, layer 2 (lips) colour 1.
    void show(const FaceLook& look);

    brastel::ui::View* mouth() const { return m_mouth; }
    brastel::ui::View* eye(int side) const { return m_eye[side]; }
    brastel::ui::View* eyebrow(int side) const { return m_eyeB[side]; }

private:
    brastel::ui::View* m_mouth = nullptr;
    brastel::ui::ImageView* m_mouthImg[3] = {};
    brastel::ui::View* m_eye[2] = {};
    brastel::ui::ImageView* m_eyeImg[2][4] = {};
    brastel::ui::View* m_eyeB[2] = {};
    brastel::ui::ImageView* m_eyeBImg[2] = {};
};
