// The artwork tool's drawing helpers: the tint that previews and thumbnails
// multiply in, the thumbnail fit, the seeded random source and the icon
// fallback for interface names without a drawing of their own.
#include <gtest/gtest.h>

#include <cstdint>

#include "compose.h"
#include "paint.h"
#include "sprites.h"
#include "ui_art.h"

using namespace artgen;

namespace {

uint32_t pixel(const Surface& s, int x, int y) {
    cairo_surface_flush(s.get());
    const unsigned char* d = cairo_image_surface_get_data(s.get());
    return reinterpret_cast<const uint32_t*>(d + y * cairo_image_surface_get_stride(s.get()))[x];
}

Surface filled(int w, int h, double grey, double alpha) {
    Surface s(w, h);
    Pen cr(s);
    cairo_set_source_rgba(cr, grey, grey, grey, alpha);
    cairo_paint(cr);
    return s;
}

// Frees the font caches the icon test fills, as the tool does at its end.
class FontCacheRelease : public ::testing::Environment {
public:
    void TearDown() override { releaseFontCaches(); }
};
const auto* const kFontCacheRelease = ::testing::AddGlobalTestEnvironment(new FontCacheRelease);

} // namespace

TEST(ArtgenPaint, TintMultipliesEveryChannelAndKeepsAlpha) {
    struct Case {
        double grey, alpha, r, g, b;
        uint32_t expected; // premultiplied ARGB
    } cases[] = {
        {1.0, 1.0, 1.0, 1.0, 1.0, 0xffffffffu},
        {1.0, 1.0, 0.0, 0.0, 0.0, 0xff000000u},       // black plate: only the shape is left
        {1.0, 1.0, 0.5, 0.25, 1.0, 0xff8040ffu},
        {1.0, 0.5, 1.0, 0.0, 0.0, 0x80800000u},       // half transparent edge stays half transparent
        {0.0, 0.0, 1.0, 1.0, 1.0, 0x00000000u},       // transparent stays transparent
    };
    for (const Case& c : cases) {
        Surface s = filled(2, 2, c.grey, c.alpha);
        tintInPlace(s, c.r, c.g, c.b);
        EXPECT_EQ(pixel(s, 1, 1), c.expected) << "grey " << c.grey << " alpha " << c.alpha << " tint " << c.r << ","
                                              << c.g << "," << c.b;
    }
}

TEST(ArtgenPaint, ThumbnailFitsTheVisiblePartAndCentresIt) {
    // A small square far off-centre on a large canvas fills the middle of the thumbnail.
    Surface big(1000, 600);
    {
        Pen cr(big);
        cairo_rectangle(cr, 800, 50, 100, 100);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    }
    Surface t = fitThumb(big, 4.0);
    ASSERT_EQ(t.width(), kThumbSize);
    ASSERT_EQ(t.height(), kThumbSize);
    EXPECT_EQ(pixel(t, kThumbSize / 2, kThumbSize / 2) >> 24, 0xffu);
    EXPECT_EQ(pixel(t, 2, 2) >> 24, 0u) << "a margin is kept round the picture";
    // An empty picture gives an empty thumbnail rather than failing.
    EXPECT_TRUE(isBlank(fitThumb(Surface(50, 50))));
}

TEST(ArtgenPaint, RandomSourceDependsOnlyOnItsSeed) {
    Rng a("armor/body1/10002_0"), b("armor/body1/10002_0"), c("armor/body1/10003_0");
    bool differs = false;
    for (int i = 0; i < 16; ++i) {
        const uint32_t va = a.next();
        EXPECT_EQ(va, b.next());
        differs = differs || va != c.next();
    }
    EXPECT_TRUE(differs);
    Rng r("range");
    for (int i = 0; i < 200; ++i) {
        const int v = r.range(3, 5);
        ASSERT_GE(v, 3);
        ASSERT_LE(v, 5);
    }
}

TEST(ArtgenPaint, IconNamesWithoutADrawingStillGetAVisibleIcon) {
    // Other parts of the app may add icon names; each must show something,
    // and two names with different initials must not look the same.
    Surface a = drawIcon("ui/some_new_button");
    Surface b = drawIcon("ui/quit");
    ASSERT_EQ(a.width(), 128);
    EXPECT_FALSE(isBlank(a));
    EXPECT_FALSE(isBlank(b));
    bool same = true;
    for (int y = 0; y < 128 && same; ++y)
        for (int x = 0; x < 128 && same; ++x) same = pixel(a, x, y) == pixel(b, x, y);
    EXPECT_FALSE(same);
}
