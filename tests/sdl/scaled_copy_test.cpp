// The software renderer's one-pass scaled copy against SDL's own: the
// stretch alone against SDL_SoftStretchLinear, and whole copies (scales,
// offsets off the target's edges, tints, partial alpha, mirroring, clips,
// both pixel orders) against SDL_RenderCopyExF of the same pixels, pixel
// for pixel, so pictures drawn either way are the same; and artwork kept
// decoded on disk loads as the very pixels its PNG decodes to.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_scaled_copy.h"
#include "platform/sdl/sdl_sprite_loader.h"

using namespace brastel;

namespace {

// Random pixels with a transparent frame, a fully opaque band and partial
// alpha elsewhere, in `format`.
SDL_Surface* noisySprite(int w, int h, uint32_t format, unsigned seed) {
    // The caller owns the surface and must free it with SDL_FreeSurface.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    // mt19937 gives the same sequence for a seed on every platform, so a failing pixel can be
    // reproduced.
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch) + size_t(x) * 4;
            // Bytes are filled in memory order. In both formats used here the fourth byte is alpha
            // (on a little-endian machine ARGB8888 lies as B, G, R, A), which is why p[3] can be
            // set below whatever the format.
            for (int c = 0; c < 4; ++c) p[c] = uint8_t(random());
            // The margins differ on each side, so a flipped or shifted copy shows up. At 61 × 47
            // they are 7 columns left, 10 right, 5 rows above and 9 below, and the opaque band is
            // columns 7 to 19. Integer division makes them vanish on tiny sprites: a 1 × 1 sprite
            // has no frame and no band, just one random pixel.
            const bool frame = x < w / 8 || y < h / 8 || x >= w - w / 6 || y >= h - h / 5;
            if (frame) p[3] = 0;
            else if (x < w / 3) p[3] = 255;
        }
    return s;
}

// Reads whatever render target is current, so the target under test must still be set, and w and h
// must be its real size because the buffer is sized from them. Reading also makes SDL carry out
// the draws still queued. Rows come back packed, w * 4 bytes each, so two results can be compared
// byte by byte.
std::vector<uint8_t> pixelsOf(SDL_Renderer* r, int w, int h) {
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), w * 4);
    return out;
}

TEST(ScaledCopy, TheStretchIsSdlsLinearStretch) {
    // Source size, then destination size. Besides ordinary shrinking and enlarging, 1 × 1 to 5 × 5
    // has no neighbour to mix with, 5 × 5 to 5 × 9 changes one axis only, and 7 × 3 to 2 × 1 skips
    // source pixels.
    struct Case {
        int sw, sh, dw, dh;
    } cases[] = {
        {100, 80, 37, 29},   {1400, 2000, 721, 1030}, {1400, 2000, 357, 509}, {13, 7, 64, 33}, {300, 200, 299, 201},
        {97, 89, 1000, 1000}, {2, 2, 17, 3},          {1, 1, 5, 5},           {5, 5, 5, 9},    {7, 3, 2, 1},
    };
    for (const Case& c : cases) {
        SDL_Surface* from = noisySprite(c.sw, c.sh, SDL_PIXELFORMAT_RGBA32, unsigned(c.sw * 31 + c.dw));
        SDL_Surface* want = SDL_CreateRGBSurfaceWithFormat(0, c.dw, c.dh, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_EQ(SDL_SoftStretchLinear(from, nullptr, want, nullptr), 0) << SDL_GetError();
        std::vector<uint8_t> got(size_t(c.dw) * size_t(c.dh) * 4);
        // Each axis gets its own taps, worked out from source length, destination length and the
        // range of destination pixels wanted, here all of them. The result goes into packed rows
        // of dw * 4 bytes.
        sdl::stretchInto({static_cast<const uint8_t*>(from->pixels), from->pitch, c.sw, c.sh},
                         sdl::stretchTaps(c.sw, c.dw, 0, c.dw, false), sdl::stretchTaps(c.sh, c.dh, 0, c.dh, false),
                         got.data(), c.dw * 4, false);
        // Differences are counted and checked once per case, so a bad stretch gives one message
        // instead of one for each pixel.
        int differing = 0;
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x) {
                // SDL's surface may pad its rows, so it is stepped by its pitch, while our buffer
                // is stepped by its width.
                const uint8_t* w =
                    static_cast<const uint8_t*>(want->pixels) + size_t(y) * size_t(want->pitch) + size_t(x) * 4;
                const uint8_t* g = got.data() + (size_t(y) * size_t(c.dw) + size_t(x)) * 4;
                // Where all four samples are transparent only alpha is kept.
                const bool clear = g[3] == 0 && g[0] == 0 && g[1] == 0 && g[2] == 0;
                // An all-zero pixel of ours matches any colour of SDL's as long as its alpha is 0:
                // (12, 9, 3, 0) against (0, 0, 0, 0) passes. Any other pixel must agree in all
                // four bytes, so (12, 9, 3, 0) against (12, 9, 4, 0) counts as different.
                differing += clear ? w[3] != 0 : std::memcmp(w, g, 4) != 0;
            }
        EXPECT_EQ(differing, 0) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
        SDL_FreeSurface(from);
        SDL_FreeSurface(want);
    }
}

TEST(ScaledCopy, CopiesArePixelForPixelSdlsOwn) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    constexpr int W = 240, H = 180;
    // The software renderer needs a surface to exist, but nothing is compared on it, so 8 × 8 is
    // enough. The drawing goes to the target texture below.
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(screen);
    ASSERT_NE(renderer, nullptr);
    {
        // The inner block makes the backend go before the renderer it draws with is destroyed.
        sdl::SdlRenderBackend backend(renderer);
        // As pictures are drawn: into a target texture over a background
        // with partial alpha, so the blend's arithmetic shows.
        SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, W, H);
        // Stays set until the end of the block: both ways of copying draw into it and pixelsOf
        // reads it back.
        ASSERT_EQ(SDL_SetRenderTarget(renderer, target), 0);
        SDL_Surface* back = noisySprite(W, H, SDL_PIXELFORMAT_RGBA32, 99);
        // Replaces the sprite's alpha with a steady run. As 7 shares no factor with 256, any 256
        // pixels in a row meet every alpha value once; pixel 37, for instance, gets 259 - 256 = 3.
        for (int i = 0; i < W * H; ++i) static_cast<uint8_t*>(back->pixels)[i * 4 + 3] = uint8_t(i * 7);
        SDL_Texture* backTexture = SDL_CreateTextureFromSurface(renderer, back);
        // Without blending the copy overwrites colour and alpha alike, so each clear restores
        // exactly the same background. Blended, it would leave traces of the case before.
        SDL_SetTextureBlendMode(backTexture, SDL_BLENDMODE_NONE);

        struct Sprite {
            SDL_Texture* sdls;  // as SDL_CreateTextureFromSurface makes it
            ui::SpriteRef ours; // readable, drawn in one pass
        };
        std::vector<Sprite> sprites;
        for (uint32_t format : {uint32_t(SDL_PIXELFORMAT_RGBA32), uint32_t(SDL_PIXELFORMAT_ARGB8888)}) {
            SDL_Surface* s = noisySprite(61, 47, format, format);
            SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            // Our copy is linear, so SDL's must be too; with nearest sampling the two would differ
            // at nearly every scaled edge.
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            ui::SpriteRef ours = backend.spriteFromPixels("noise", s->w, s->h, format, s->pixels, s->pitch);
            ASSERT_TRUE(ours);
            ASSERT_TRUE(static_cast<const sdl::TextureSprite&>(*ours).readable());
            sprites.push_back({t, ours});
            // SDL's texture has its own copy of the pixels, and our sprite too is drawn only after
            // this surface is gone.
            SDL_FreeSurface(s);
        }

        struct Case {
            const char* what;
            SDL_FRect dst;
            // An int because or-ing two SDL_RendererFlip values gives an int in C++; it is cast
            // back where SDL is called.
            int flip;
            SDL_Color tint;
            SDL_Rect clip; // none when empty
        } cases[] = {
            {"enlarged", {10, 10, 100, 80}, SDL_FLIP_NONE, {255, 255, 255, 255}, {}},
            {"fractional place, tinted", {10.7f, 3.2f, 33.3f, 91.9f}, SDL_FLIP_NONE, {200, 100, 50, 255}, {}},
            {"off the top-left, half alpha", {-20.5f, -7.9f, 130.2f, 60.1f}, SDL_FLIP_NONE, {255, 255, 255, 128}, {}},
            {"off the bottom-right, faint", {190.5f, 140.3f, 90, 90}, SDL_FLIP_NONE, {10, 20, 30, 40}, {}},
            {"own size", {5, 5, 61, 47}, SDL_FLIP_NONE, {255, 255, 255, 255}, {}},
            {"own size mirrored", {5, 5, 61, 47}, SDL_FLIP_HORIZONTAL, {255, 255, 255, 255}, {}},
            {"shrunk by three", {33.9f, 11.1f, 20.6f, 15.8f}, SDL_FLIP_NONE, {255, 255, 255, 255}, {}},
            {"shrunk, mirrored", {33.9f, 11.1f, 20.6f, 15.8f}, SDL_FLIP_HORIZONTAL, {255, 255, 255, 255}, {}},
            {"mirrored, tinted", {20.2f, 30.9f, 122.4f, 94.6f}, SDL_FLIP_HORIZONTAL, {255, 200, 255, 255}, {}},
            {"upside down, alpha", {20.2f, 30.9f, 122.4f, 94.6f}, SDL_FLIP_VERTICAL, {255, 255, 255, 200}, {}},
            {"both ways, off the left", {-3.5f, 100.2f, 50.5f, 70.5f}, SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL,
             {90, 255, 255, 255}, {}},
            {"over the whole target", {0, 0, W, H}, SDL_FLIP_NONE, {255, 255, 255, 255}, {}},
            {"thinner than a pixel", {50, 50, 0.5f, 30}, SDL_FLIP_NONE, {255, 255, 255, 255}, {}},
            {"inside a clip", {30, 30, 50, 40}, SDL_FLIP_NONE, {255, 255, 255, 255}, {20, 20, 100, 100}},
            {"cut by a clip", {30, 30, 150, 140}, SDL_FLIP_NONE, {255, 128, 255, 255}, {20, 20, 100, 100}},
        };
        auto clear = [&] {
            // The clip goes first, or the background would be restored only inside it.
            SDL_RenderSetClipRect(renderer, nullptr);
            SDL_RenderCopy(renderer, backTexture, nullptr, nullptr);
        };
        auto sdlsCopy = [&](const Sprite& s, const Case& c) {
            if (c.clip.w > 0) SDL_RenderSetClipRect(renderer, &c.clip);
            // Colour and alpha modulation stay on the texture, so they are set for every copy,
            // white included.
            SDL_SetTextureColorMod(s.sdls, c.tint.r, c.tint.g, c.tint.b);
            SDL_SetTextureAlphaMod(s.sdls, c.tint.a);
            SDL_RenderCopyExF(renderer, s.sdls, nullptr, &c.dst, 0, nullptr, SDL_RendererFlip(c.flip));
            SDL_RenderSetClipRect(renderer, nullptr);
        };
        auto oursCopy = [&](const Sprite& s, const Case& c) {
            if (c.clip.w > 0)
                backend.setClip({float(c.clip.x), float(c.clip.y), float(c.clip.w), float(c.clip.h)});
            // The quad an image view sends: bottom-left, bottom-right,
            // top-right, top-left of the texture.
            float left = c.dst.x, right = c.dst.x + c.dst.w, top = c.dst.y, bottom = c.dst.y + c.dst.h;
            // Mirroring swaps the quad's edges and leaves the texture coordinates alone. For x
            // 33.9 and width 20.6, left becomes 54.5 and right 33.9, so the texture's left column
            // lands on the right.
            if (c.flip & SDL_FLIP_HORIZONTAL) std::swap(left, right);
            if (c.flip & SDL_FLIP_VERTICAL) std::swap(top, bottom);
            const ui::Color8 tint{c.tint.r, c.tint.g, c.tint.b, c.tint.a};
            const ui::Vertex quad[4] = {{{left, bottom}, tint, {0, 1}},
                                        {{right, bottom}, tint, {1, 1}},
                                        {{right, top}, tint, {1, 0}},
                                        {{left, top}, tint, {0, 0}}};
            const int indices[6] = {0, 1, 2, 0, 2, 3};
            // The backend receives only two triangles sharing the diagonal 0-2. That they form an
            // upright rectangle fit for the one-pass copy is for it to find out, which the count
            // of stretched copies checks below.
            backend.drawTriangles(s.ours.get(), quad, indices);
            SDL_RenderSetClipRect(renderer, nullptr);
        };
        for (const Sprite& s : sprites) {
            for (const Case& c : cases) {
                clear();
                sdlsCopy(s, c);
                const std::vector<uint8_t> want = pixelsOf(renderer, W, H);
                clear();
                // The counter runs on over all cases, so only its growth tells how this one was
                // drawn.
                const size_t before = backend.stretchedCopies();
                oursCopy(s, c);
                const std::vector<uint8_t> got = pixelsOf(renderer, W, H);
                int differing = 0;
                for (size_t i = 0; i < want.size(); ++i) differing += want[i] != got[i];
                // Counts bytes, not pixels: one wrong pixel can add up to four.
                EXPECT_EQ(differing, 0) << c.what << (&s == &sprites[0] ? " (RGBA)" : " (BGRA)");
                // Only copies at the sprite's own size, thinner than a
                // pixel or cut by a clip are left to SDL.
                const std::string what = c.what;
                // rfind with position 0 tests for a prefix, so this covers both "own size" and
                // "own size mirrored". Renaming a case changes which path it is expected to take.
                const bool sdlsOwn = what.rfind("own size", 0) == 0 || what == "thinner than a pixel" ||
                                     what == "cut by a clip";
                // "inside a clip" spans 30 to 80 by 30 to 70, within the clip's 20 to 120, so it
                // counts as one stretched copy. "cut by a clip" reaches 180 by 170, past the clip,
                // and must count none.
                EXPECT_EQ(backend.stretchedCopies() - before, sdlsOwn ? 0u : 1u) << c.what;
            }
            // Every case in one frame: the scratch the copies go through is
            // refilled only once the copy before has been drawn.
            clear();
            // The cases overlap and blend, so both runs must draw them in the same order, with no
            // read between them.
            for (const Case& c : cases) sdlsCopy(s, c);
            const std::vector<uint8_t> want = pixelsOf(renderer, W, H);
            clear();
            for (const Case& c : cases) oursCopy(s, c);
            EXPECT_EQ(pixelsOf(renderer, W, H), want) << "all in one frame";
        }
        // The plain SDL textures are freed by hand and our sprites are let go by the clear, all
        // while the renderer still lives; destroying a renderer takes its textures with it.
        for (Sprite& s : sprites) SDL_DestroyTexture(s.sdls);
        sprites.clear();
        SDL_DestroyTexture(backTexture);
        SDL_FreeSurface(back);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_DestroyTexture(target);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(screen);
    SDL_Quit();
}

// The pixels a readable sprite's texture holds, row after row.
std::vector<uint8_t> texturePixels(const ui::SpriteRef& sprite) {
    const auto& t = static_cast<const sdl::TextureSprite&>(*sprite);
    void* pixels = nullptr;
    int pitch = 0;
    // Stays empty when the sprite is not readable or the lock fails, so a caller must check the
    // size before trusting that two results are equal.
    std::vector<uint8_t> out;
    // SDL locks only streaming textures, so readable() is asked first. With the software renderer
    // the lock gives the texture's own memory, which is why its present pixels can be read.
    if (!t.readable() || SDL_LockTexture(t.texture(), nullptr, &pixels, &pitch) != 0) return out;
    for (int y = 0; y < t.height(); ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(pixels) + size_t(y) * size_t(pitch);
        // Takes the visible part of each row only, so textures with different row padding still
        // compare equal.
        out.insert(out.end(), row, row + size_t(t.width()) * 4);
    }
    SDL_UnlockTexture(t.texture());
    return out;
}

TEST(DecodedArtwork, KeptPiecesLoadAsTheirPngsPixelsAndChangedOrDamagedOnesAreDecodedAgain) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The process id keeps test runs going on at the same time out of each other's files.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("brastel-decoded-test-" + std::to_string(::getpid()));
    // Only the assets folder is created here; the decoded one is left for the loader to make.
    const std::filesystem::path assets = root / "assets", decoded = root / "decoded";
    std::filesystem::create_directories(assets / "part");
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(screen);
    {
        sdl::SdlRenderBackend backend(renderer);
        struct Case {
            const char* name;
            int w, h;
            bool colourUnderClear; // transparent pixels that are not all zero
            bool allClear;
        } cases[] = {
            {"framed", 300, 200, false, false},
            {"colour under transparent pixels", 120, 90, true, false},
            {"nothing shows", 64, 64, false, true},
            {"one pixel", 1, 1, false, false},
        };
        for (const Case& c : cases) {
            SDL_Surface* s = noisySprite(c.w, c.h, SDL_PIXELFORMAT_RGBA32, unsigned(c.w));
            for (int i = 0; i < c.w * c.h; ++i) {
                uint8_t* p = static_cast<uint8_t*>(s->pixels) + size_t(i) * 4;
                if (c.allClear) p[3] = 0;
                // noisySprite leaves random colours under its transparent frame. They are zeroed
                // unless the case is about them, after allClear has made its pixels transparent,
                // so that those are zeroed as well.
                if (p[3] == 0 && !c.colourUnderClear) p[0] = p[1] = p[2] = 0;
                // A single pixel has neither frame nor opaque band, so its alpha would be random;
                // this makes it show.
                if (c.w == 1) p[3] = 255;
            }
            // The width names the file, so each case needs a width of its own.
            const std::string path = std::string("part/") + std::to_string(c.w);
            const std::filesystem::path png = assets / (path + ".png");
            ASSERT_EQ(IMG_SavePNG(s, png.string().c_str()), 0);
            SDL_FreeSurface(s);

            sdl::SdlSpriteLoader plain(backend, assets);
            const ui::SpriteRef fromPng = plain.load(path);
            ASSERT_TRUE(fromPng) << c.name;
            const std::vector<uint8_t> want = texturePixels(fromPng);
            // Also rules out an empty read, which would equal another empty read further down.
            ASSERT_EQ(want.size(), size_t(c.w) * size_t(c.h) * 4) << c.name;

            // Each step takes a new loader, because one that has loaded the path may still hold
            // the sprite in memory. A new one can get it only from the PNG or from the decoded
            // folder.
            sdl::SdlSpriteLoader first(backend, assets);
            first.setDecodedCache(decoded);
            ASSERT_TRUE(first.load(path));
            EXPECT_EQ(first.pngDecodes(), 1u) << c.name;
            sdl::SdlSpriteLoader second(backend, assets);
            second.setDecodedCache(decoded);
            const ui::SpriteRef kept = second.load(path);
            ASSERT_TRUE(kept) << c.name;
            EXPECT_EQ(second.decodedHits(), 1u) << c.name;
            EXPECT_EQ(texturePixels(kept), want) << c.name;
            // The opaque rectangle is kept besides the pixels, so equal pixels alone would not
            // show that it came back right.
            const auto& a = static_cast<const sdl::TextureSprite&>(*fromPng).opaque();
            const auto& b = static_cast<const sdl::TextureSprite&>(*kept).opaque();
            EXPECT_TRUE(a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1) << c.name;
        }

        // Artwork changed since (another size and time), and a kept file
        // cut short: each is decoded from its PNG again and kept anew.
        const std::string path = "part/300";
        SDL_Surface* other = noisySprite(300, 210, SDL_PIXELFORMAT_RGBA32, 5);
        const std::filesystem::path png = assets / (path + ".png");
        ASSERT_EQ(IMG_SavePNG(other, png.string().c_str()), 0);
        SDL_FreeSurface(other);
        // Moves the time clearly past the first PNG's, even where file times are coarse and both
        // were written within one tick.
        std::filesystem::last_write_time(png, std::filesystem::last_write_time(png) + std::chrono::seconds(5));
        sdl::SdlSpriteLoader plain(backend, assets);
        const std::vector<uint8_t> want = texturePixels(plain.load(path));
        sdl::SdlSpriteLoader changed(backend, assets);
        changed.setDecodedCache(decoded);
        // The decoded folder still holds the 300 × 200 picture, 240000 bytes of pixels against
        // 252000 now, and it must not be used.
        EXPECT_EQ(texturePixels(changed.load(path)), want);
        EXPECT_EQ(changed.pngDecodes(), 1u);
        const std::filesystem::path file = decoded / (path + ".px");
        // The PNG is untouched this time, so only the kept file itself can give the damage away.
        std::filesystem::resize_file(file, std::filesystem::file_size(file) - 7);
        sdl::SdlSpriteLoader damaged(backend, assets);
        damaged.setDecodedCache(decoded);
        EXPECT_EQ(texturePixels(damaged.load(path)), want);
        EXPECT_EQ(damaged.pngDecodes(), 1u);
        sdl::SdlSpriteLoader again(backend, assets);
        again.setDecodedCache(decoded);
        EXPECT_EQ(texturePixels(again.load(path)), want);
        // A hit shows that the damaged file was replaced after its PNG was decoded, not just
        // passed over.
        EXPECT_EQ(again.decodedHits(), 1u);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(screen);
    std::filesystem::remove_all(root);
    SDL_Quit();
}

} // namespace
