// The figure's own body: the body base, inner garments, hair and face parts,
// and the path-building pieces of the body that garments and armour reuse.
#pragma once

#include <cstdint>

#include "compose.h"
#include "paint.h"

namespace artgen {

// Full-size images of the fixed layers, on their canvases from figure_layout.h.
Surface drawBodyBase();
Surface drawInnerGarment(int code, int32_t id); // codes 200, 201
Surface drawHair(int code, int32_t id);         // codes 202 (front), 203 (back)

// Face parts, centred on their pivots.
Surface drawMouth(int32_t id, int subImage); // 1 teeth and mouth inside, 2 lips, 3 gloss
Surface drawEye(int32_t id, int subImage);   // 1 white, 2 iris ring, 3 iris, 4 pupil and lash line
Surface drawEyebrow(int32_t id);

// Default tints of the live design, used by previews and thumbnails.
namespace tints {
inline const Rgb kSkin = Rgb::of255(120, 63, 53);
inline const Rgb kInner = Rgb::of255(0, 0, 0);
inline const Rgb kHair = Rgb::of255(50, 18, 9);
inline const Rgb kLip1 = Rgb::of255(150, 52, 52), kLip2 = Rgb::of255(253, 253, 253),
                 kLip3 = Rgb::of255(250, 250, 250);
inline const Rgb kEye[4] = {Rgb::of255(250, 250, 250), Rgb::of255(255, 183, 183), Rgb::of255(95, 68, 63),
                            Rgb::of255(28, 10, 7)};
inline const Rgb kBrow = Rgb::of255(94, 28, 18);
inline const Rgb kPlate = Rgb::of255(0, 0, 0), kTrim = Rgb::of255(0, 10, 75), kOrnament = Rgb::of255(144, 121, 28);
} // namespace tints

} // namespace artgen
