// World transforms, screen-to-local conversion and the canvas fit.
#include <gtest/gtest.h>

#include <cmath>

#include "core/canvas_control.h"
#include "platform/ui/draw_tree.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/input.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/render_backend.h"
#include "platform/ui/view.h"

using namespace brastel::ui;

namespace {

// The tolerance is absolute, which suits float coordinates in the hundreds. Failures are reported
// at these lines, so the label is what tells the calls apart.
void expectNear(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

// The matrix a (rotation about z) × scale product should give, written out.
Vec2 rotScale(Vec2 p, float deg, float sx, float sy) {
    // Scales first and then turns anticlockwise with y up. Working in double keeps the reference
    // more exact than the float matrices it checks.
    const double r = deg * 3.14159265358979323846 / 180;
    const double x = p.x * sx, y = p.y * sy;
    return {static_cast<float>(x * std::cos(r) - y * std::sin(r)), static_cast<float>(x * std::sin(r) + y * std::cos(r))};
}

} // namespace

// A turned child under an unevenly scaled parent cannot be described by one position, angle and
// scale. The test therefore compares whole points with the two steps written out by hand.
TEST(Transform, NonUniformChildOfRotatedParentShears) {
    View root;
    auto* parent = root.emplace<View>("parent");
    parent->setPosition(100, 50);
    parent->setRotation(0, 0, 30);
    parent->setScale(2, 1);
    auto* child = parent->emplace<View>("child");
    child->setPosition(10, 0);
    child->setRotation(0, 0, 45);
    child->setScale(3, 0.5f);

    struct Case {
        Vec2 local;
    } cases[] = {{{0, 0}}, {{1, 0}}, {{0, 1}}, {{1, 1}}, {{-4, 7}}};
    for (const auto& c : cases) {
        // child: rotate45(scale(3, 0.5)·p) + (10, 0); parent: rotate30(scale(2, 1)·q) + (100, 50).
        Vec2 q = rotScale(c.local, 45, 3, 0.5f);
        q = {q.x + 10, q.y};
        // For the point (1, 0), q is about (12.12, 2.12). The parent's scale makes that (24.24,
        // 2.12), and its turn and offset give about (119.93, 63.96).
        Vec2 w = rotScale(q, 30, 2, 1);
        w = {w.x + 100, w.y + 50};
        expectNear(child->localToWorld(c.local), w, "child point");
        expectNear(child->screenToLocal(w), c.local, "back to local");
    }
    // The images of the child's axes are no longer perpendicular: a shear.
    const Affine2& m = child->worldTransform();
    // (a, b) and (c, d) are the images of the x and y axes. Their dot product is -3 + 0.75 = -2.25
    // here; rotation with even scaling would give 0.
    const float dot = m.a * m.c + m.b * m.d;
    EXPECT_GT(std::fabs(dot), 0.5f);
}

TEST(Transform, CacheFollowsAncestorChanges) {
    View root;
    auto* a = root.emplace<View>("a");
    auto* b = a->emplace<View>("b");
    b->setPosition(5, 0);
    // Reading the position before each change gives the view a chance to cache it, so a missed
    // invalidation shows as a stale value in the next check.
    expectNear(b->worldPosition(), {5, 0}, "before");
    a->setPosition(0, 100);
    expectNear(b->worldPosition(), {5, 100}, "after parent moved");
    a->setRotation(0, 0, 90);
    // The child's offset (5, 0) turns to (0, 5) and is added to the parent's (0, 100).
    expectNear(b->worldPosition(), {0, 105}, "after parent turned");
    // Reparenting takes the new parent's transform.
    auto* c = root.emplace<View>("c");
    c->setPosition(-50, -50);
    // detach hands over ownership and addChild takes it, so b still points to the same view. Its
    // local (5, 0) is kept, which gives (-45, -50) under the new parent.
    c->addChild(b->detach());
    expectNear(b->worldPosition(), {-45, -50}, "after reparenting");
}

// The turn about z comes first and the mirror second: with {0, 180, 90}, (0, 10) turns to (-10, 0)
// and flips to (10, 0). The other order would give (-10, 0).
TEST(Transform, RotationAboutYMirrors) {
    struct Case {
        Vec3 rot;
        Vec2 local, want;
    } cases[] = {
        {{0, 180, 0}, {10, 3}, {-10, 3}},
        {{180, 0, 0}, {10, 3}, {10, -3}},
        {{0, 0, 90}, {10, 0}, {0, 10}},
        // Mirror of a 90° turn: the x axis maps to (0, 10) turned and flipped.
        {{0, 180, 90}, {10, 0}, {0, 10}},
        {{0, 180, 90}, {0, 10}, {10, 0}},
    };
    for (const auto& c : cases) {
        View v;
        v.setRotation(c.rot);
        expectNear(v.localToWorld(c.local), c.want, "rotated point");
    }
}

// A zero scale has no inverse. The view then contains no point, not even its own origin, and the
// conversion yields (0, 0) instead of dividing by zero.
TEST(Transform, SingularViewMapsNothing) {
    View v;
    // A real size makes sure that the refusal below comes from the scale and not from an empty
    // view.
    v.setSize(100, 100);
    v.setScale(0, 1);
    EXPECT_FALSE(v.containsCanvasPoint({0, 0}));
    expectNear(v.screenToLocal({5, 5}), {0, 0}, "singular inverse");
}

// Match 0 scales by width and 1 by height, against a canvas of 1080 by 1920. At 1536 by 2048 the
// width would give 1.42 and leave only 1440 units of height visible; the height gives 1.067 and
// shows 1440 by 1920.
TEST(CanvasFit, WideScreensMatchHeight) {
    struct Case {
        IntSize screen;
        float wantMatch;
        float wantScale;
        const char* text;
    } cases[] = {
        {{540, 960}, 0, 0.5f, "540 : 960"},            // exactly 9:16 stays
        {{1080, 1920}, 0, 1, "1080 : 1920"},
        {{1080, 2400}, 0, 1, "1080 : 2400"},           // taller phone: width fits
        {{1536, 2048}, 1, 2048 / 1920.0f, "1536 : 2048 ipad"}, // 3:4 tablet
        {{1920, 1080}, 1, 1080 / 1920.0f, "1920 : 1080 ipad"},
    };
    for (const auto& c : cases) {
        CanvasScaler s;
        TextView debug;
        // Sets the scaler's match for this screen and writes the debug text, both of which are
        // checked below.
        brastel::CanvasControl::apply(s, c.screen, &debug);
        EXPECT_EQ(s.match, c.wantMatch) << c.text;
        EXPECT_NEAR(s.scaleFor(c.screen), c.wantScale, 1e-4) << c.text;
        EXPECT_EQ(debug.text(), c.text);
        // The whole reference canvas stays visible.
        const Vec2 vis = s.visibleCanvas(c.screen);
        // The small allowance absorbs float rounding where the visible side equals the reference
        // exactly.
        EXPECT_GE(vis.x + 0.01f, 1080) << c.text;
        EXPECT_GE(vis.y + 0.01f, 1920) << c.text;
    }
}

// The screen has the canvas's own proportions, so width and height both give a scale of 0.5 and
// the match setting does not matter. Canvas y points up and screen y down: y = 960 lands at 480 -
// 480 = 0.
TEST(CanvasFit, CanvasCentreIsScreenCentreYUp) {
    CanvasScaler s;
    const IntSize screen{540, 960};
    const Affine2 m = s.canvasToScreen(screen);
    expectNear(m.apply({0, 0}), {270, 480}, "centre");
    expectNear(m.apply({540, 960}), {540, 0}, "top right corner");
    expectNear(s.screenToCanvas(screen, {0, 960}), {-540, -960}, "bottom left pixel");
}

TEST(Draw, ImageQuadLandsWhereTheAffineSays) {
    FakeSpriteLoader loader(64, 32);
    setSpriteLoader(&loader);
    View root;
    auto* img = root.emplace<ImageView>("img", "some/sprite", Rgba{1, 0.5f, 0, 1});
    img->setPosition(100, 0);
    img->setRotation(0, 180, 90);
    NullBackend backend;
    // With the identity as the outer transform, the vertices come out in world coordinates and
    // compare directly with worldTransform.
    drawTree(root, backend, Affine2::identity());
    ASSERT_EQ(backend.lastVertices().size(), 4u);
    const Affine2 m = img->worldTransform();
    // The view takes the sprite's 64 by 32 size and is centred on its position, so the corners lie
    // 32 and 16 away. They run round the quad from bottom left.
    const Vec2 corners[4] = {{-32, -16}, {32, -16}, {32, 16}, {-32, 16}};
    for (int i = 0; i < 4; ++i) expectNear(backend.lastVertices()[i].pos, m.apply(corners[i]), "corner");
    // A tint of 0.5 is 127.5 in bytes and rounds up to 128.
    EXPECT_EQ(backend.lastVertices()[0].color.g, 128);
    EXPECT_EQ(backend.lastTexture(), img->sprite().get());
    // The loader is a local variable, so the global pointer to it is cleared before it goes out of
    // scope.
    setSpriteLoader(nullptr);
}

TEST(Draw, HiddenAndTransparentViewsDrawNothing) {
    FakeSpriteLoader loader;
    setSpriteLoader(&loader);
    View root;
    auto* a = root.emplace<ImageView>("a", "x");
    auto* holder = root.emplace<View>("holder");
    holder->emplace<ImageView>("b", "y");
    auto* c = root.emplace<ImageView>("c", "z");
    auto* missing = root.emplace<ImageView>("m");
    missing->setSprite("not/there");
    loader.setMissing("gone");
    missing->setSprite("gone");
    NullBackend backend;
    drawTree(root, backend, Affine2::identity());
    // One call each for a, b and c. The plain holder and the image whose sprite is missing add
    // none.
    EXPECT_EQ(backend.drawCalls(), 3);
    backend.resetCounts();
    a->hide();
    // The opacity is set on the parent only, so b vanishes through inheritance, while a is hidden
    // and c has a transparent tint.
    holder->setOpacity(0);
    c->setTint({1, 1, 1, 0});
    drawTree(root, backend, Affine2::identity());
    EXPECT_EQ(backend.drawCalls(), 0);
    EXPECT_FALSE(missing->hasArtwork());
    // A failed sprite leaves no size behind, whatever was set before it.
    EXPECT_EQ(missing->size(), (Vec2{0, 0}));
    setSpriteLoader(nullptr);
}

TEST(Draw, CellsOutsideAScrollWindowAreSkipped) {
    FakeSpriteLoader loader(100, 100);
    setSpriteLoader(&loader);
    View root;
    auto* scroll = root.emplace<ScrollView>("strip", Vec2{300, 100});
    auto* grid = scroll->setContent(std::make_unique<GridView>("grid"));
    grid->setCellSize({100, 100});
    grid->setConstraint(GridConstraint::FixedRowCount, 1);
    for (int i = 0; i < 200; ++i) {
        auto* cell = grid->emplace<View>("cell_" + std::to_string(i));
        cell->setSize(100, 100);
        cell->emplace<ImageView>("back", "ui/cell");
        cell->emplace<ImageView>("m_itemImg", "thumb/" + std::to_string(i));
    }
    scroll->clampContent();
    NullBackend backend;
    // Flips y and puts the canvas origin at pixel (540, 960), the centre of a 1080 by 1920 screen.
    const Affine2 toPixels{1, 0, 0, -1, 540, 960};
    struct Case {
        float fraction;
        const char* lastDrawn;
    } cases[] = {{0, "thumb/3"}, {0.5f, nullptr}, {1, "thumb/199"}};
    // At fraction 0, cell 3 begins exactly at the window's right edge and is still drawn, so its
    // thumbnail comes last. At 0.5 the scroll is (20000 - 300) / 2 = 9850, which cuts through
    // cells 98 and 101: four cells, eight sprites.
    for (const auto& c : cases) {
        scroll->setScrollFraction(c.fraction);
        backend.resetCounts();
        drawTree(root, backend, toPixels);
        // Three cells show, a fourth may touch the edge: two sprites each.
        EXPECT_LE(backend.drawCalls(), 8) << c.fraction;
        EXPECT_GE(backend.drawCalls(), 6) << c.fraction;
        // The middle row names no last sprite and checks only the number of calls.
        if (c.lastDrawn) {
            // Each cell draws its back before its thumbnail, so the last texture tells which cell
            // was drawn last.
            EXPECT_EQ(backend.lastTexture()->path(), c.lastDrawn) << c.fraction;
        }
    }
    // Hit testing inside the window still finds the cell under the pointer.
    scroll->setScrollFraction(0);
    grid->findAs<View>("cell_1")->tapHandler = [](View&, const PointerEvent&) {};
    // The second cell spans 100 to 200 of the 300 wide window, so the window's centre, the canvas
    // origin, falls inside it.
    EXPECT_EQ(hitTest(root, {0, 0}), root.find("cell_1"));
    setSpriteLoader(nullptr);
}
