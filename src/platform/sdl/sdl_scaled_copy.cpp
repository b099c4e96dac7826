/*
 * Stretches a 32-bit picture by mixing four source pixels into one destination pixel, in integer
 * arithmetic throughout. stretchTaps works out the sample positions along one axis, so it serves
 * columns and rows alike, and stretchInto combines the two lists. Nothing is kept between calls.
 * stretchInto checks no bounds: the taps must have been built for the real width and height of the
 * source. Its SSE2 and plain branches compute the same sums and must keep giving identical bytes.
 */
#include "platform/sdl/sdl_scaled_copy.h"

#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brastel::sdl {

namespace {

constexpr int kFractionBits = 7;
constexpr int kOne = 1 << kFractionBits;
constexpr int64_t kHalf = int64_t(1) << 15; // half a pixel in 16.16

uint32_t loadPixel(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

// With 2 source pixels stretched to 4, step is 32768 and start is -16384. The positions -16384,
// 16384, 49152 and 81920 give the taps {0,0,0}, {0,1,32}, {0,1,96} and {1,0,0}. Empty or negative
// sizes and ranges give no taps.
std::vector<StretchTap> stretchTaps(int sourceSize, int destSize, int from, int to, bool mirrored) {
    std::vector<StretchTap> taps;
    if (sourceSize <= 0 || destSize <= 0 || to <= from) return taps;
    taps.reserve(size_t(to - from));
    const int64_t step = (int64_t(sourceSize) << 16) / destSize;
    const int64_t start = (step + 1) / 2 - kHalf;
    for (int i = from; i < to; ++i) {
        // Mirroring flips the index within the whole destination, not within [from, to), so a
        // clipped part still shows the right piece of the picture.
        const int64_t at = start + int64_t(mirrored ? destSize - 1 - i : i) * step;
        StretchTap tap;
        // Tested before the shift, because a negative position shifted right would give index -1.
        if (at < 0) {
            tap = {0, 0, 0};
        } else if (const int index = int(at >> 16); index >= sourceSize - 1) {
            // With next at 0 the neighbour is the pixel itself, so nothing past the last one is
            // read. A source one pixel wide always ends here or in the branch above.
            tap = {sourceSize - 1, 0, 0};
        } else {
            tap = {index, 1, int((at >> (16 - kFractionBits)) & (kOne - 1))};
        }
        taps.push_back(tap);
    }
    return taps;
}

void stretchInto(const StretchSource& source, const std::vector<StretchTap>& columns,
                 const std::vector<StretchTap>& rows, uint8_t* out, int outPitch, bool swapRedBlue) {
    for (size_t y = 0; y < rows.size(); ++y) {
        const StretchTap& ty = rows[y];
        const uint8_t* top = source.pixels + size_t(ty.first) * size_t(source.pitch);
        const uint8_t* bottom = top + size_t(ty.next) * size_t(source.pitch);
        const uint32_t wy1 = uint32_t(ty.weight), wy0 = uint32_t(kOne) - wy1;
        // Pixels are stored as whole 32-bit words, so `out` and `outPitch` must keep rows on
        // four-byte boundaries; the source has no such need, as loadPixel copies bytes.
        uint32_t* row = reinterpret_cast<uint32_t*>(out + size_t(y) * size_t(outPitch));
        for (size_t x = 0; x < columns.size(); ++x) {
            const StretchTap& tx = columns[x];
            const size_t left = size_t(tx.first) * 4, right = left + size_t(tx.next) * 4;
            const uint32_t a = loadPixel(top + left), b = loadPixel(top + right);
            const uint32_t c = loadPixel(bottom + left), d = loadPixel(bottom + right);
            if (((a | b | c | d) >> 24) == 0) {
                // Alpha is the fourth byte in every order this is used with
                // (RGBA and BGRA): four transparent samples give a
                // transparent pixel, which blends to nothing.
                row[x] = 0;
                continue;
            }
#if defined(__SSE2__)
            // The four channels of both columns in 16-bit lanes (a
            // row-weighted sum is at most 128 × 255), then each channel's
            // two columns weighed into a 32-bit lane.
            const __m128i zero = _mm_setzero_si128();
            auto columnPair = [&](uint32_t l, uint32_t r) {
                return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(l)), _mm_cvtsi32_si128(int(r))), zero);
            };
            const __m128i upper = columnPair(a, b), lower = columnPair(c, d);
            const __m128i weighed = _mm_add_epi16(_mm_mullo_epi16(upper, _mm_set1_epi16(short(wy0))),
                                               _mm_mullo_epi16(lower, _mm_set1_epi16(short(wy1))));
            // Puts each channel's left and right sums side by side, which is the layout
            // _mm_madd_epi16 multiplies and adds. That instruction is signed, and 128 × 255 =
            // 32640 still fits; an eighth fraction bit would not.
            const __m128i pairs = _mm_unpacklo_epi16(weighed, _mm_srli_si128(weighed, 8));
            const __m128i weights = _mm_set1_epi32(int((uint32_t(tx.weight) << 16) | uint32_t(kOne - tx.weight)));
            // Both weighings scale by 128, hence the shift by 14. A left sample of 0 and a right
            // one of 255 at column weight 32 give 32640 × 32 >> 14 = 63.
            const __m128i sums = _mm_srli_epi32(_mm_madd_epi16(pairs, weights), 2 * kFractionBits);
            uint32_t v = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(sums, zero), zero)));
            if (swapRedBlue) v = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
            row[x] = v;
#else
            // Two channels at a time, each in a 16-bit lane: a row-weighted
            // sum is at most 128 × 255.
            const uint32_t leftEven = (a & 0x00ff00ffu) * wy0 + (c & 0x00ff00ffu) * wy1;
            const uint32_t leftOdd = ((a >> 8) & 0x00ff00ffu) * wy0 + ((c >> 8) & 0x00ff00ffu) * wy1;
            const uint32_t rightEven = (b & 0x00ff00ffu) * wy0 + (d & 0x00ff00ffu) * wy1;
            const uint32_t rightOdd = ((b >> 8) & 0x00ff00ffu) * wy0 + ((d >> 8) & 0x00ff00ffu) * wy1;
            // The column weighing needs 22 bits a channel: 32-bit lanes.
            const uint64_t wx1 = uint64_t(tx.weight), wx0 = uint64_t(kOne) - wx1;
            // Moves the upper 16-bit sum to bit 32, so that each product has room and the lower
            // channel cannot carry into the upper one.
            auto spread = [](uint32_t v) { return (uint64_t(v >> 16) << 32) | (v & 0xffffu); };
            const uint64_t even = spread(leftEven) * wx0 + spread(rightEven) * wx1;
            const uint64_t odd = spread(leftOdd) * wx0 + spread(rightOdd) * wx1;
            constexpr int kShift = 2 * kFractionBits;
            uint32_t c0 = uint32_t(even & 0xffffffffu) >> kShift, c2 = uint32_t(even >> 32) >> kShift;
            const uint32_t c1 = uint32_t(odd & 0xffffffffu) >> kShift, c3 = uint32_t(odd >> 32) >> kShift;
            if (swapRedBlue) std::swap(c0, c2);
            row[x] = c0 | (c1 << 8) | (c2 << 16) | (c3 << 24);
#endif
        }
    }
}

} // namespace brastel::sdl
