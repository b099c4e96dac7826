// A label drawn through the view tree at a window size must carry the same
// pixels as its text rasterised directly at the pixel size it is drawn at:
// any resampling on the way (a scale slightly off one, a half-pixel offset,
// nearest sampling) drops or doubles glyph columns and scrambles the word.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_screenshot.h"
#include "platform/ui/draw_tree.h"
#include "platform/ui/text_view.h"

using namespace brastel;
using namespace brastel::ui;

namespace {

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0; }
};

// The bounding box of pixels whose red channel is lit (white text on black).
Box litBox(SDL_Surface* s) {
    Box b;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (sdl::surfacePixel(s, x, y).r > 0) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

SDL_Surface* blackSurface(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 255));
    return s;
}

} // namespace

TEST(TextPixels, ALabelMatchesItsTextRasterisedAtTheDrawnSize) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    struct Case {
        int w, h;
        const char* text;
        float fontSize; // canvas units
        bool bold;
        Vec2 at;        // canvas position, deliberately off the pixel grid
    } cases[] = {
        {1280, 720, "Face", 44, false, {61.3f, -37.9f}},
        {1280, 720, "upload", 36, false, {-510.7f, 803.1f}},
        {1280, 720, "#FFFFFF", 34, false, {-395.2f, -842.6f}},
        {1280, 720, "Inner garment 1", 44, true, {3.7f, -110.2f}},
        {360, 640, "Face", 44, false, {11.1f, 7.7f}},
        {1920, 1080, "upload", 36, false, {0.4f, 0.4f}},
        {3840, 2160, "Start a new design?", 48, true, {-20.5f, 33.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " \"" + c.text + "\"");
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr);
        CanvasScaler scaler;
        scaler.match = c.w > c.h ? 1.0f : 0.0f; // the app's screen fit
        const IntSize screen{c.w, c.h};
        int pixelSize = 0;
        {
            sdl::SdlRenderBackend backend(renderer);
            ASSERT_TRUE(backend.fontAvailable()) << "fonts-dejavu-core is missing";
            View root;
            auto* label = root.emplace<TextView>("label", c.text, c.fontSize, Rgba{1, 1, 1, 1});
            label->setBold(c.bold);
            label->setPosition(c.at.x, c.at.y);
            backend.beginFrame({0, 0, 0, 1});
            drawTree(root, backend, scaler.canvasToScreen(screen));
            backend.endFrame();
            pixelSize = static_cast<int>(std::max(1.0f, std::round(c.fontSize * scaler.scaleFor(screen))));
        }
        // The same text straight from the font at that pixel size.
        TTF_Font* font = TTF_OpenFont(c.bold ? sdl::kDefaultBoldFont : sdl::kDefaultFont, pixelSize);
        ASSERT_NE(font, nullptr) << TTF_GetError();
        SDL_Surface* glyphs = TTF_RenderUTF8_Blended_Wrapped(font, c.text, SDL_Color{255, 255, 255, 255}, 0);
        ASSERT_NE(glyphs, nullptr) << TTF_GetError();
        SDL_Surface* direct = blackSurface(glyphs->w, glyphs->h);
        SDL_BlitSurface(glyphs, nullptr, direct, nullptr);

        const Box drawn = litBox(target), want = litBox(direct);
        ASSERT_FALSE(drawn.empty());
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(drawn.x1 - drawn.x0, want.x1 - want.x0) << "width of the lit pixels";
        EXPECT_EQ(drawn.y1 - drawn.y0, want.y1 - want.y0) << "height of the lit pixels";
        int worst = 0;
        for (int y = 0; y <= want.y1 - want.y0; ++y)
            for (int x = 0; x <= want.x1 - want.x0; ++x) {
                const int got = sdl::surfacePixel(target, drawn.x0 + x, drawn.y0 + y).r;
                const int exp = sdl::surfacePixel(direct, want.x0 + x, want.y0 + y).r;
                worst = std::max(worst, std::abs(got - exp));
            }
        // Blending rounds by a step or two; a resampled glyph differs by
        // most of the range where a stroke moved.
        EXPECT_LE(worst, 3);

        SDL_FreeSurface(direct);
        SDL_FreeSurface(glyphs);
        TTF_CloseFont(font);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
    }
    TTF_Quit();
    SDL_Quit();
}
