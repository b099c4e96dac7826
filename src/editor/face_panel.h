// The face editor's close-up: the head of the live design drawn large in a
// clipped window (the face, both hair layers, the mouth, the eyes and the
// eyebrows), redrawn by showPanel after every change.
#pragma once

#include "figure/face_views.h"
#include "platform/ui/image_view.h"

class obj_facePanel : public brastel::ui::View {
public:
    // The part of the figure the window shows (figure units): the head with
    // its hair and a little of the neck.
    static constexpr float kHeadCentreY = 600;
    static constexpr float kHeadSpan = 560;

    obj_facePanel();
    const char* typeName() const override { return "FacePanel"; }
    bool clipsChildren() const override { return true; }

    // The window's size on the canvas; the head is scaled to fill its height.
    void setWindow(brastel::ui::Vec2 size);
    // The head's scale on the canvas.
    float headScale() const;

    void showPanel();

    brastel::ui::ImageView* m_faceImg = nullptr;
    brastel::ui::ImageView* m_hair1Img = nullptr;
    brastel::ui::ImageView* m_hair2Img = nullptr;
    brastel::ui::View* m_head = nullptr; // carries the figure units
    FaceViews m_face;
};
