// The software renderer's linearly scaled copy of a sprite, done in one pass
// over the part of the destination that shows. SDL scales a tinted or
// blended sprite by copying the whole source to a scratch surface,
// stretching all of it to the destination's size and only then blending the
// visible part; here the stretched pixels are worked out only where the
// destination is on the target and the sprite is not transparent, and SDL
// blends them as it blends its own stretch, so the picture is the very same.
//
// The stretch samples each destination pixel's centre in the source in
// 16.16 fixed point: the first centre sits half a step (rounded to nearest)
// less half a pixel from the source's edge, each next one a step of
// source / destination further; positions before the first source pixel or
// past the last take that edge pixel. The fraction between two source
// pixels is kept to 7 bits; each channel is weighed between the two rows
// first and then between the two columns, with one truncation at the end.
#pragma once

#include <cstdint>
#include <vector>

namespace brastel::sdl {

// Where one destination pixel samples along an axis: between source pixels
// `first` and `first + next` (next is 0 or 1), `weight` / 128 of the way.
struct StretchTap {
    int first = 0;
    int next = 0;
    int weight = 0;
};

// The taps of destination pixels [from, to) when `sourceSize` pixels are
// stretched to `destSize`; `mirrored` counts the destination from its far end.
std::vector<StretchTap> stretchTaps(int sourceSize, int destSize, int from, int to, bool mirrored);

// A 32-bit source image, four bytes a pixel, alpha the fourth (RGBA or BGRA
// in memory).
struct StretchSource {
    const uint8_t* pixels = nullptr;
    int pitch = 0; // bytes from one row to the next
    int width = 0, height = 0;
};

// Writes the stretched pixels for the columns and rows given by their taps
// into `out` (`outPitch` bytes a row), each pixel's bytes in the source's
// order, or with the first and third bytes exchanged when `swapRedBlue`.
// A pixel whose four samples are all transparent is written as zero.
void stretchInto(const StretchSource& source, const std::vector<StretchTap>& columns,
                 const std::vector<StretchTap>& rows, uint8_t* out, int outPitch, bool swapRedBlue);

} // namespace brastel::sdl
