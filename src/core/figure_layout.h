// Where the figure's fixed layers sit, shared by the artwork tool that draws
// them and the figure panel that places their views. Figure units: 1 unit is
// one pixel of artwork at scale 1, y up, x = 0 on the figure's centre line.
//
// Every other sprite of the figure (armour sub-images, face parts, jewels) is
// drawn centred on its pivot: the centre pixel of the image is the point that
// sits on the slot's position.
#pragma once

namespace brastel::figure_layout {

// A full-size layer image: its size in pixels and where its centre sits.
struct LayerFrame {
    float centreX;
    float centreY;
    int width;
    int height;
};

// The body base and the inner garments cover the whole figure, from the top
// of the hair (about y 800) down to the feet (about y -1100), arms included.
inline constexpr LayerFrame kBodyFrame{0.0f, -150.0f, 1400, 2000};
inline constexpr LayerFrame kInnerGarmentFrame = kBodyFrame;
// Hair layers (front and back) cover the head only.
inline constexpr LayerFrame kHairFrame{0.0f, 560.0f, 800, 900};

// Resource path of the body base; its artwork never changes, only its tint.
inline constexpr const char* kBodyBasePath = "body/base";

} // namespace brastel::figure_layout
