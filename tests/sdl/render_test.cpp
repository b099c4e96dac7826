// The SDL renderer drawing into a surface with the software renderer: a
// tinted, turned, mirrored sprite's pixels land where its affine says; text,
// clipping, the sprite loader's failure cases and the audio level mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_screenshot.h"
#include "platform/sdl/sdl_sprite_loader.h"
#include "platform/ui/draw_tree.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_view.h"

using namespace brastel;
using namespace brastel::ui;

namespace {

class SoftwareTarget : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        backend = std::make_unique<sdl::SdlRenderBackend>(renderer);
        assets = std::filesystem::temp_directory_path() /
                 ("brastel-sdl-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(assets / "test");
        loader = std::make_unique<sdl::SdlSpriteLoader>(*backend, assets);
        setSpriteLoader(loader.get());
    }
    void TearDown() override {
        setSpriteLoader(nullptr);
        loader.reset();
        backend.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        std::filesystem::remove_all(assets);
        SDL_Quit();
    }

    // 40 × 20 sprite: the top-left quarter opaque white, the rest opaque mid grey.
    void writeMarkerSprite(const char* name) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool marker = x < 20 && y < 10;
                const Uint8 v = marker ? 255 : 128;
                const Uint32 px = SDL_MapRGBA(s->format, v, v, v, 255);
                SDL_memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, &px, 4);
            }
        ASSERT_EQ(IMG_SavePNG(s, (assets / "test" / (std::string(name) + ".png")).string().c_str()), 0);
        SDL_FreeSurface(s);
    }

    void draw(const View& root, const Affine2& m) {
        backend->beginFrame({0, 0, 0, 1});
        drawTree(root, *backend, m);
        backend->endFrame();
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<sdl::SdlRenderBackend> backend;
    std::unique_ptr<sdl::SdlSpriteLoader> loader;
    std::filesystem::path assets;
};

bool near(int got, int want, int tol = 3) { return std::abs(got - want) <= tol; }

} // namespace

TEST_F(SoftwareTarget, TintedTurnedMirroredSpriteLandsWhereTheAffineSays) {
    writeMarkerSprite("marker");
    // Turned sprites go through the triangle rasteriser; unturned ones
    // (mirrored or upside down included) through the scaled copy. Both must
    // put every pixel where the affine says.
    struct Pose {
        float parentY, turn, sx, sy;
    } poses[] = {
        {180, 30, 1.5f, 1}, // mirrored parent, turned, stretched
        {0, 30, 1, 2},      // turned, stretched the other way
        {180, 0, 1.5f, 1},  // mirrored, unturned: a flipped copy
        {0, 180, 1, 1},     // upside down: flipped both ways
        {0, 0, 2, 1.5f},    // plain scaled copy
        {180, 180, 1, 1},   // mirrored and upside down
    };
    for (const auto& pose : poses) {
        View root;
        auto* parent = root.emplace<View>("parent");
        parent->setPosition(10, 5);
        parent->setRotation(0, pose.parentY, 0);
        auto* img = parent->emplace<ImageView>("img", "test/marker", Rgba{1, 0.5f, 0.25f, 1});
        ASSERT_TRUE(img->hasArtwork());
        img->setRotation(0, 0, pose.turn);
        img->setScale(pose.sx, pose.sy);
        // Canvas → pixels: centre of the surface, 2 px per unit, y down.
        const Affine2 toPixels{2, 0, 0, -2, 100, 100};
        draw(root, toPixels);
        const Affine2 m = toPixels * img->worldTransform();

        struct Case {
            int sx, sy;  // a pixel of the sprite (y down)
            int r, g, b; // expected colour: artwork × tint
        } cases[] = {
            {5, 5, 255, 128, 64},  {15, 3, 255, 128, 64}, // marker quarter
            {30, 15, 128, 64, 32}, {8, 16, 128, 64, 32},  // grey rest
            {34, 4, 128, 64, 32},
        };
        for (const auto& c : cases) {
            // The sprite pixel's centre in local units (pivot at the centre, y up).
            const Vec2 local{static_cast<float>(c.sx) - 20 + 0.5f, 10 - static_cast<float>(c.sy) - 0.5f};
            const Vec2 p = m.apply(local);
            const SDL_Color got = sdl::surfacePixel(surface, static_cast<int>(p.x), static_cast<int>(p.y));
            EXPECT_TRUE(near(got.r, c.r) && near(got.g, c.g) && near(got.b, c.b))
                << "pose " << pose.parentY << "/" << pose.turn << ": sprite pixel " << c.sx << "," << c.sy << " at "
                << p.x << "," << p.y << ": got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
        }
        // Outside the rectangle the background stays.
        const Vec2 outside = m.apply({30, 0});
        const SDL_Color bg = sdl::surfacePixel(surface, static_cast<int>(outside.x), static_cast<int>(outside.y));
        EXPECT_EQ(bg.r + bg.g + bg.b, 0) << "pose " << pose.parentY << "/" << pose.turn;
    }
}

TEST_F(SoftwareTarget, HalfTransparentTintBlends) {
    writeMarkerSprite("marker");
    View root;
    auto* img = root.emplace<ImageView>("img", "test/marker", Rgba{1, 1, 1, 0.5f});
    img->setScale(4, 4);
    draw(root, {1, 0, 0, -1, 100, 100});
    const SDL_Color c = sdl::surfacePixel(surface, 100 - 40, 100 - 20); // in the marker quarter
    EXPECT_TRUE(near(c.r, 128, 4)) << int(c.r);
}

TEST_F(SoftwareTarget, TextIsDrawnAndClippingHidesWhatScrolledAway) {
    View root;
    auto* t = root.emplace<TextView>("t", "Data load failure", 20, Rgba{1, 1, 1, 1});
    t->setPosition(0, 60);
    draw(root, {1, 0, 0, -1, 100, 100});
    ASSERT_TRUE(backend->fontAvailable()) << "fonts-dejavu-core is missing";
    int lit = 0;
    for (int y = 30; y < 50; ++y)
        for (int x = 0; x < 200; ++x) lit += sdl::surfacePixel(surface, x, y).r > 100;
    EXPECT_GT(lit, 50);

    // A strip 100 wide showing cells of 60: the third cell is outside.
    View root2;
    auto* scroll = root2.emplace<ScrollView>("strip", Vec2{100, 60});
    auto* grid = scroll->setContent(std::make_unique<GridView>("g"));
    grid->setCellSize({60, 60});
    grid->setConstraint(GridConstraint::FixedRowCount, 1);
    writeMarkerSprite("marker");
    for (int i = 0; i < 3; ++i) {
        auto* cell = grid->emplace<ImageView>("", "test/marker");
        cell->setSize(60, 60);
    }
    scroll->clampContent();
    draw(root2, {1, 0, 0, -1, 100, 100});
    EXPECT_GT(sdl::surfacePixel(surface, 60, 100).r, 100);   // first cell, inside
    EXPECT_EQ(sdl::surfacePixel(surface, 160, 100).r, 0);    // third cell, clipped
    scroll->setScrollFraction(1);
    draw(root2, {1, 0, 0, -1, 100, 100});
    EXPECT_GT(sdl::surfacePixel(surface, 140, 100).r, 100);  // now scrolled into view
    EXPECT_EQ(sdl::surfacePixel(surface, 40, 100).r, 0);     // left of the window
}

TEST_F(SoftwareTarget, LoaderFailuresGiveNoArtworkAndReleaseFreesUnused) {
    writeMarkerSprite("marker");
    // Not a PNG at all.
    {
        std::FILE* f = std::fopen((assets / "test" / "broken.png").string().c_str(), "wb");
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    struct Case {
        const char* path;
        bool loads;
    } cases[] = {
        {"test/marker", true},  {"test/absent", false}, {"test/broken", false}, {"../test/marker", false},
        {"/etc/passwd", false}, {"test//marker", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(loader->load(c.path) != nullptr, c.loads) << c.path;
    {
        ImageView a("a", "test/marker");
        ImageView b("b", "test/marker");
        EXPECT_EQ(a.sprite(), b.sprite()); // one texture, shared
        loader->releaseUnused();
        EXPECT_EQ(loader->cachedCount(), 1u);
    }
    loader->releaseUnused();
    EXPECT_EQ(loader->cachedCount(), 0u);
}

TEST(SdlAudioLevel, DecibelsMapToMixerLevels) {
    struct Case {
        float db;
        int level;
    } cases[] = {{0, MIX_MAX_VOLUME}, {-80, 0}, {-120, 0}, {-6, 64}, {-20, 13}, {3, MIX_MAX_VOLUME}};
    for (const auto& c : cases) EXPECT_EQ(sdl::SdlAudio::mixerLevel(c.db), c.level) << c.db;
}

TEST_F(SoftwareTarget, ForeignSpritesAndAMissingFontDrawNothingAndDoNotCrash) {
    // A sprite that is not one of this renderer's textures.
    View root;
    FakeSpriteLoader fake;
    setSpriteLoader(&fake);
    root.emplace<ImageView>("foreign", "x/y");
    setSpriteLoader(loader.get());
    draw(root, {1, 0, 0, -1, 100, 100});
    EXPECT_EQ(sdl::surfacePixel(surface, 100, 100).r, 0);

    sdl::SdlRenderBackend noFont(renderer, "/nonexistent/font.ttf", "/nonexistent/bold.ttf");
    EXPECT_EQ(noFont.renderText("hello", {32, false, TextAlign::Center}), nullptr);
    EXPECT_FALSE(noFont.fontAvailable());
    View texts;
    texts.emplace<TextView>("t", "hello", 30);
    noFont.beginFrame({0, 0, 0, 1});
    drawTree(texts, noFont, Affine2::identity());
    noFont.endFrame();
}

TEST(PointerTranslation, TouchIsTakenOnceAndScaledToPixels) {
    const IntSize output{1080, 1920};
    SDL_Event e{};
    // The synthetic mouse event of a touch is dropped...
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    EXPECT_FALSE(sdl::translatePointer(e, nullptr, output).has_value());
    // ...the finger event is used, its 0..1 position scaled to the output.
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 77;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    auto down = sdl::translatePointer(e, nullptr, output);
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(down->kind, sdl::PointerInput::Kind::Down);
    EXPECT_FLOAT_EQ(down->pixel.x, 540);
    EXPECT_FLOAT_EQ(down->pixel.y, 480);
    e.type = SDL_FINGERUP;
    auto up = sdl::translatePointer(e, nullptr, output);
    ASSERT_TRUE(up.has_value());
    EXPECT_EQ(up->pointerId, down->pointerId); // one gesture
    EXPECT_NE(up->pointerId, 0);                // never the mouse's id
    // A real mouse: left button only, motion only while pressed.
    struct Case {
        Uint32 type;
        Uint8 button;
        Uint32 state;
        bool used;
    } cases[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, true},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 0, false},
        {SDL_MOUSEMOTION, 0, SDL_BUTTON_LMASK, true},
        {SDL_MOUSEMOTION, 0, 0, false},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 0, true},
    };
    for (const auto& c : cases) {
        e = {};
        e.type = c.type;
        if (c.type == SDL_MOUSEMOTION) {
            e.motion.state = c.state;
            e.motion.x = 10;
        } else {
            e.button.button = c.button;
            e.button.x = 10;
        }
        auto p = sdl::translatePointer(e, nullptr, output);
        EXPECT_EQ(p.has_value(), c.used) << c.type << " " << int(c.button);
        if (p) {
            EXPECT_EQ(p->pointerId, 0);
        }
    }
}

TEST_F(SoftwareTarget, LargeSpriteDrawnLargeKeepsItsTextureMapping) {
    // A 1400 × 2000 layer at 0.54 made SDL's software rasteriser overflow
    // and shift one triangle of the quad sideways (the body's broken arm).
    // Vertical stripes 100 texels wide, alternately red and white.
    constexpr int W = 1400, H = 2000;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Uint32 px = (x / 100) % 2 ? SDL_MapRGBA(s->format, 255, 255, 255, 255) : SDL_MapRGBA(s->format, 255, 0, 0, 255);
            SDL_memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, &px, 4);
        }
    ASSERT_EQ(IMG_SavePNG(s, (assets / "test" / "stripes.png").string().c_str()), 0);
    SDL_FreeSurface(s);

    SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(big);
    {
        sdl::SdlRenderBackend b(r);
        sdl::SdlSpriteLoader l(b, assets);
        setSpriteLoader(&l);
        struct Case {
            float scale, degrees;
        } cases[] = {{0.54f, 0}, {0.9f, 0}, {0.54f, 30}, {0.8f, 180}};
        for (const auto& c : cases) {
            View root;
            auto* img = root.emplace<ImageView>("layer", "test/stripes");
            img->setScale(c.scale, c.scale);
            img->setRotation(0, 0, c.degrees);
            b.beginFrame({0, 0, 0, 1});
            const Affine2 toPixels{1, 0, 0, -1, 540, 960};
            drawTree(root, b, toPixels);
            b.endFrame();
            const Affine2 m = toPixels * img->worldTransform();
            int wrong = 0, probed = 0;
            for (int ty = 50; ty < H; ty += 100)
                for (int tx = 50; tx < W; tx += 100) {
                    const Vec2 p = m.apply({tx + 0.5f - W / 2.0f, H / 2.0f - ty - 0.5f});
                    if (p.x < 0 || p.y < 0 || p.x >= 1080 || p.y >= 1920) continue;
                    const SDL_Color got = sdl::surfacePixel(big, static_cast<int>(p.x), static_cast<int>(p.y));
                    const bool white = (tx / 100) % 2 == 1;
                    ++probed;
                    wrong += white ? got.g < 200 : got.g > 50;
                }
            EXPECT_GT(probed, 50);
            EXPECT_EQ(wrong, 0) << "scale " << c.scale << " turned " << c.degrees;
        }
        setSpriteLoader(loader.get());
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(big);
}

TEST(SdlAudioDevice, NoDeviceMeansSilenceNotFailure) {
    // A driver that does not exist stands for a machine without sound.
    const char* before = SDL_getenv("SDL_AUDIODRIVER");
    const std::string saved = before ? before : "";
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        sdl::SdlAudio audio;
        EXPECT_FALSE(audio.deviceOpen());
        audio.setMasterVolumeDb(-80);
        EXPECT_EQ(audio.masterVolumeDb(), -80.0f); // the level is kept for when it matters
        audio.playClick();
    }
    SDL_setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    {
        sdl::SdlAudio audio; // the dummy driver of the test run: a device opens
        audio.setMasterVolumeDb(0);
        audio.playClick();
        EXPECT_EQ(audio.masterVolumeDb(), 0.0f);
    }
}

TEST(PointerTranslation, WheelNotchesFollowTheUsersDirectionSetting) {
    struct Case {
        Uint32 direction;
        float y, want;
    } cases[] = {{SDL_MOUSEWHEEL_NORMAL, 1, 1}, {SDL_MOUSEWHEEL_FLIPPED, 1, -1}, {SDL_MOUSEWHEEL_NORMAL, -2.5f, -2.5f}};
    for (const auto& c : cases) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.direction = c.direction;
        e.wheel.preciseY = c.y;
        e.wheel.mouseX = 20;
        e.wheel.mouseY = 30;
        auto w = sdl::translateWheel(e, nullptr, {540, 960});
        ASSERT_TRUE(w.has_value());
        EXPECT_FLOAT_EQ(w->notches.y, c.want);
        EXPECT_FLOAT_EQ(w->pixel.x, 20);
    }
}
