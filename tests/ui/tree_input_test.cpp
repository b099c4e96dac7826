// Lookup by name and path, destruction at the end of the frame, grid layout,
// hit testing and the routing of taps and drags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/button_view.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/input.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/tap_check.h"

using namespace brastel::ui;

// A bare name has three equal candidates here, one image in each cell, while a path narrows the
// search to one cell's subtree.
TEST(Tree, FindByNameAndPath) {
    View root;
    for (int i = 0; i < 3; ++i) {
        auto* cell = root.emplace<View>("cell_" + std::to_string(i));
        cell->emplace<View>("m_itemImg")->setPosition(static_cast<float>(i), 0);
    }
    struct Case {
        const char* path;
        const char* wantPath; // nullptr: not found
    } cases[] = {
        {"cell_1", "#root/cell_1"},
        {"m_itemImg", "#root/cell_0/m_itemImg"}, // first match, depth first
        {"cell_2/m_itemImg", "#root/cell_2/m_itemImg"},
        {"cell_9", nullptr},
        {"cell_1/cell_2", nullptr},
        {"", nullptr},
        {"#2/#0", "#root/cell_2/m_itemImg"}, // positions, as unnamed views are written
        {"cell_0/#1", nullptr},
        {"#9", nullptr},
    };
    for (const auto& c : cases) {
        // Each part after a slash is looked up below the view found by the part before it. So
        // cell_1/cell_2 fails although both views exist, because they are siblings, and cell_0/#1
        // fails because positions count from 0 and cell_0 has one child.
        View* v = root.find(c.path);
        if (!c.wantPath) {
            EXPECT_EQ(v, nullptr) << c.path;
        } else {
            // A null result must end the test here, since the next line reads through v.
            ASSERT_NE(v, nullptr) << c.path;
            EXPECT_EQ(v->path(), c.wantPath) << c.path;
        }
    }
    EXPECT_EQ(root.findAll("m_itemImg").size(), 3u);
}

// destroyLater queues a view and leaves it usable; applyPendingDestroys then frees what is queued.
// panel and btn are plain pointers into the tree, so they dangle after that second step and must
// not be read again.
TEST(Tree, DestructionWaitsForTheEndOfTheFrame) {
    View root;
    auto* panel = root.emplace<View>("panel");
    auto* btn = panel->emplace<ButtonView>("onClose");
    int pressed = 0;
    // A handler that destroys its own button and its panel: both stay valid
    // until applyPendingDestroys.
    btn->onPress = [&] {
        // The button can be reached twice when the queue is applied, through its panel and through
        // its own request. Both requests have to end in one deletion, with nothing left in the
        // queue.
        panel->destroyLater();
        btn->destroyLater();
        ++pressed;
        EXPECT_EQ(btn->name(), "onClose");
    };
    btn->press();
    EXPECT_EQ(pressed, 1);
    // A queued view stays attached, so lookups still find it until the queue is applied.
    EXPECT_NE(root.find("panel"), nullptr);
    applyPendingDestroys();
    EXPECT_EQ(root.find("panel"), nullptr);
    EXPECT_EQ(pendingDestroyCount(), 0u);

    auto* grid = root.emplace<View>("grid");
    for (int i = 0; i < 4; ++i) grid->emplace<View>("c");
    // Unlike destroyLater on the panel above, destroyChildren detaches at once: the child count
    // drops to 0 while the four views still wait in the queue.
    grid->destroyChildren();
    EXPECT_EQ(grid->childCount(), 0u);
    EXPECT_EQ(pendingDestroyCount(), 4u);
    applyPendingDestroys();
    EXPECT_EQ(pendingDestroyCount(), 0u);
}

TEST(Tree, DestroyedViewsOwnerExpires) {
    View root;
    auto* a = root.emplace<View>("a");
    auto* b = a->emplace<View>("b");
    // The owners are taken while both views live, so the checks below need not touch a view that
    // is being destroyed.
    Owner oa = a->owner(), ob = b->owner();
    EXPECT_FALSE(ob.expired());
    // Only a is queued, yet the owner of its child b expires too. Work tied to any view of the
    // subtree is thus cancelled at the call, before memory is freed.
    a->destroyLater();
    // Cancelled at once, deleted later.
    EXPECT_TRUE(oa.expired());
    EXPECT_TRUE(ob.expired());
    applyPendingDestroys();
}

TEST(Grid, FixedLineLengthFillsLineByLine) {
    GridView g;
    g.setCellSize({100, 50});
    g.setSpacing({10, 20});
    g.setConstraint(GridConstraint::FixedColumnCount, 3);
    g.setPivot({0, 1}); // upper-left corner at the origin
    std::vector<View*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(g.emplace<View>("c" + std::to_string(i)));
    // Three columns give 3 x 100 + 2 x 10 = 320 wide; five cells need two rows, 2 x 50 + 20 = 120
    // high.
    EXPECT_EQ(g.size(), (Vec2{320, 120}));
    struct Case {
        // y grows upward, so rows below the origin have negative centres. Cell 4 is in column 1 of
        // row 1: x = 100 + 10 + 50 = 160 and y = -(50 + 20 + 25) = -95.
        int index;
        Vec2 centre;
    } cases[] = {{0, {50, -25}}, {2, {270, -25}}, {3, {50, -95}}, {4, {160, -95}}};
    for (const auto& c : cases) {
        EXPECT_EQ(cells[c.index]->position().x, c.centre.x) << c.index;
        EXPECT_EQ(cells[c.index]->position().y, c.centre.y) << c.index;
    }
    // A hidden cell takes no place: the next ones move up into it.
    cells[1]->hide();
    cells[3]->hide();
    // Cells 0, 2 and 4 remain and fit one row, so cell 2 takes column 1 (x 160), cell 4 takes
    // column 2 (x 270) and the height falls to 50. There is no layout call in between: hiding a
    // cell is enough to move the others.
    EXPECT_EQ(cells[2]->position().x, 160);
    EXPECT_EQ(cells[4]->position().x, 270);
    EXPECT_EQ(g.size(), (Vec2{320, 50}));

    // With one fixed row the grid grows sideways: four cells of 100, with no spacing set, make
    // 400.
    GridView strip;
    strip.setCellSize({100, 100});
    strip.setConstraint(GridConstraint::FixedRowCount, 1);
    for (int i = 0; i < 4; ++i) strip.emplace<View>();
    EXPECT_EQ(strip.size(), (Vec2{400, 100}));
}

// Adding cells one at a time has to end in the same positions as laying out the whole grid afresh.
// A shortcut for appended cells must therefore also shift the earlier ones when growth moves them.
TEST(Grid, AppendingCellsPlacesThemAsAFullLayoutWould) {
    struct Case {
        // The pivot decides whether growth disturbs placed cells. With {0, 1} the top left corner
        // stays put. With {0.5, 0.5} and three columns, a second row raises the height from 60 to
        // 124, so the first row's centre moves from y 0 to y 32.
        Vec2 pivot;
        GridConstraint constraint;
        int count;
    } cases[] = {
        {{0, 1}, GridConstraint::FixedColumnCount, 3}, {{0.5f, 0.5f}, GridConstraint::FixedColumnCount, 3},
        {{0, 0.5f}, GridConstraint::FixedRowCount, 1},  {{0.5f, 0.5f}, GridConstraint::FixedRowCount, 2},
        {{1, 0}, GridConstraint::FixedColumnCount, 4},
    };
    for (const auto& c : cases) {
        GridView g;
        g.setPivot(c.pivot);
        g.setCellSize({100, 60});
        g.setSpacing({8, 4});
        g.setConstraint(c.constraint, c.count);
        for (int i = 0; i < 11; ++i) {
            auto* cell = g.emplace<View>();
            // Hidden before the next cell is added, so the sixth cell takes the fifth one's place
            // and ten of the eleven cells count.
            if (i == 4) cell->hide();
        }
        // The positions are copied first because layout() writes over them.
        std::vector<Vec3> appended;
        for (const auto& ch : g.children()) appended.push_back(ch->position());
        g.layout();
        for (size_t i = 0; i < g.childCount(); ++i) {
            // A hidden cell has no place in the layout, so its position says nothing.
            if (!g.childAt(i)->isVisible()) continue;
            EXPECT_EQ(g.childAt(i)->position(), appended[i]) << "pivot " << c.pivot.x << "," << c.pivot.y << " cell " << i;
        }
    }
}

namespace {

struct Recorder {
    std::vector<std::string> events;
    // Having a tap handler is what makes a view accept hits in the test below; a view without one
    // lets the point through to what lies behind.
    void wire(View& v) {
        // The lambda keeps the Recorder's address, so the Recorder must stay alive and in place
        // for as long as a wired view can be tapped.
        v.tapHandler = [this](View& self, const PointerEvent&) { events.push_back("tap " + self.name()); };
    }
};

} // namespace

TEST(HitTest, TopmostShownAcceptingViewWins) {
    View root;
    root.setSize(1000, 1000);
    Recorder rec;
    auto* back = root.emplace<View>("back");
    back->setSize(400, 400);
    rec.wire(*back);
    auto* front = root.emplace<View>("front");
    front->setSize(100, 100);
    rec.wire(*front);
    auto* label = root.emplace<View>("label"); // no handler: transparent to input
    label->setSize(1000, 1000);
    auto* turned = root.emplace<View>("turned");
    turned->setSize(200, 20);
    turned->setPosition(300, 300);
    turned->setRotation(0, 0, 90); // now 20 wide and 200 tall
    rec.wire(*turned);

    // Views are centred on their position, so back covers -200 to 200 and {300, 0} misses it. The
    // turned view covers x 290 to 310 and y 200 to 400: {300, 380} hits it, while {380, 300},
    // inside its unrotated box, does not.
    struct Case {
        Vec2 p;
        const char* want;
    } cases[] = {
        {{0, 0}, "front"},     {{150, 0}, "back"},  {{300, 0}, nullptr},
        {{300, 380}, "turned"}, {{380, 300}, nullptr},
    };
    for (const auto& c : cases) {
        View* hit = hitTest(root, c.p);
        if (!c.want)
            EXPECT_EQ(hit, nullptr) << c.p.x << "," << c.p.y;
        else
            EXPECT_EQ(hit ? hit->name() : "none", c.want) << c.p.x << "," << c.p.y;
    }
    front->hide();
    EXPECT_EQ(hitTest(root, {0, 0}), back);
    // A blocking panel swallows presses for everything behind it.
    auto* modal = root.emplace<View>("modal");
    modal->setSize(1000, 1000);
    // The panel has no handler, just like label, which is as large and lets points through. This
    // flag alone makes the hit test stop at it.
    modal->setBlocksInput(true);
    EXPECT_EQ(hitTest(root, {0, 0}), modal);
}

TEST(Input, TapDragAndHandOverToScrollingAncestor) {
    View root;
    root.setSize(2000, 2000);
    auto* scroll = root.emplace<ScrollView>("strip", Vec2{300, 100});
    // The scroll view takes ownership of the grid; the returned pointer is for use here and is
    // valid while the content lives.
    auto* grid = scroll->setContent(std::make_unique<GridView>("grid"));
    grid->setCellSize({100, 100});
    grid->setConstraint(GridConstraint::FixedRowCount, 1);
    std::vector<std::string> taps;
    for (int i = 0; i < 6; ++i) {
        auto* b = grid->emplace<ButtonView>("item_" + std::to_string(i), Vec2{100, 100});
        // i is captured by value, since the loop variable is gone when a press runs the handler.
        b->onPress = [&taps, i] { taps.push_back("item_" + std::to_string(i)); };
    }
    // Comes after the cells are added, when the grid has its full width of 600. In a window of 300
    // that leaves 300 to scroll, and the content starts at its left edge, which puts item_1 at x
    // -50 to 50.
    scroll->clampContent();
    InputRouter in;
    in.setRoot(&root);

    // Tap the middle cell of the window (x 0 is the second cell).
    in.pointerDown(1, {0, 0});
    in.pointerMove(1, {3, 2}); // within the slop
    in.pointerUp(1, {3, 2});
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0], "item_1");

    // A drag that starts on a cell scrolls the strip and presses nothing.
    in.pointerDown(2, {0, 0});
    in.pointerMove(2, {-100, 0});
    in.pointerMove(2, {-200, 5});
    in.pointerUp(2, {-200, 5});
    EXPECT_EQ(taps.size(), 1u);
    // The content moved by the whole 200 from pointer down, the part within the slop included, out
    // of the 300 it can scroll. The sideways 5 has no effect.
    EXPECT_NEAR(scroll->scrollFraction(), 200.0f / 300.0f, 1e-4);
    // Dragging far past the end stops at the end.
    in.pointerDown(3, {0, 0});
    in.pointerMove(3, {-5000, 0});
    in.pointerUp(3, {-5000, 0});
    EXPECT_FLOAT_EQ(scroll->scrollFraction(), 1.0f);

    // The wheel over a cell scrolls the strip back; over nothing it is unused.
    EXPECT_TRUE(in.wheel({0, 0}, {0, 1}));
    EXPECT_NEAR(scroll->scrollFraction(), 1.0f - ScrollView::kWheelStep / 300.0f, 1e-4);
    // Already at the end after one step, the strip clamps the rest, but the wheel still counts as
    // used.
    EXPECT_TRUE(in.wheel({0, 0}, {0, -5}));
    EXPECT_FLOAT_EQ(scroll->scrollFraction(), 1.0f);
    // y 900 lies inside the root but outside the strip, which is 100 high.
    EXPECT_FALSE(in.wheel({0, 900}, {0, 1}));

    // Released outside the view it began on: no tap.
    in.pointerDown(4, {0, 0});
    in.pointerUp(4, {0, 140});
    EXPECT_EQ(taps.size(), 1u);
}

TEST(Input, DragGoesToTheViewUnderThePointerDown) {
    View root;
    root.setSize(2000, 2000);
    auto* jewel = root.emplace<View>("jewel_1");
    jewel->setSize(80, 80);
    std::vector<Vec2> deltas;
    int begins = 0, ends = 0;
    jewel->dragBeginHandler = [&](View&, const PointerEvent&) { ++begins; };
    jewel->dragHandler = [&](View& v, const PointerEvent& e) {
        deltas.push_back(e.delta);
        // The handler adds up e.delta, so each delta must be the step since the last move, not the
        // distance from pointer down: 30 + 260 gives 290, where totals would give 30 + 290 = 320.
        v.setPosition(v.position().x + e.delta.x, v.position().y + e.delta.y);
    };
    jewel->dragEndHandler = [&](View&, const PointerEvent&) { ++ends; };
    InputRouter in;
    in.setRoot(&root);
    in.pointerDown(7, {10, 10});
    in.pointerMove(7, {40, 10});
    in.pointerMove(7, {300, 210}); // far outside the jewel: still its drag
    in.pointerUp(7, {300, 210});
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    // The first move passes the slop, so it both begins the drag and delivers its full 30 as the
    // first delta.
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_EQ(jewel->position().x, 290);
    EXPECT_EQ(jewel->position().y, 200);

    // A target destroyed during the gesture gets nothing more.
    in.pointerDown(8, {290, 200});
    // The jewel now sits under the pointer at (290, 200). A move of 110 would begin a second drag,
    // so begins staying at 1 shows that the router drops a target once it is queued, before it is
    // freed.
    jewel->destroyLater();
    in.pointerMove(8, {400, 200});
    in.pointerUp(8, {400, 200});
    EXPECT_EQ(begins, 1);
    applyPendingDestroys();
}

// The shown-and-not-covered check that driver taps (and a walk-through that
// lets only its highlighted control through) rely on.
TEST(TapCheck, ReachableHiddenCoveredOrDeaf) {
    View root;
    auto* under = root.emplace<ButtonView>("under", Vec2{100, 100});
    auto* label = under->emplace<View>("label");
    label->setSize(20, 20);
    auto* hidden = root.emplace<ButtonView>("hidden", Vec2{100, 100});
    hidden->setPosition(300, 0);
    hidden->hide();
    // Shown and uncovered, but without a handler here or on a parent button, unlike label.
    auto* deaf = root.emplace<View>("deaf");
    deaf->setSize(50, 50);
    deaf->setPosition(-300, 0);
    auto* cover = root.emplace<ButtonView>("cover", Vec2{40, 40});
    cover->setPosition(0, 200);
    auto* covered = root.emplace<ButtonView>("covered", Vec2{40, 40});
    covered->setPosition(0, 200);
    // Both buttons share one place and size. Without this move the later sibling, covered, would
    // be on top and reachable.
    covered->setSiblingIndex(cover->siblingIndex()); // drawn below the cover

    struct {
        View* v;
        TapCheck::Reach reach;
        // The view that would receive the tap, which can be an ancestor of the one asked about;
        // null when the tap cannot arrive.
        View* target;
        const char* why;
    } cases[] = {
        {under, TapCheck::Reach::Reachable, under, ""},
        {label, TapCheck::Reach::Reachable, under, ""}, // a label presses its button
        {hidden, TapCheck::Reach::Hidden, nullptr, "is hidden"},
        {deaf, TapCheck::Reach::NoResponder, nullptr, "does not take taps"},
        {covered, TapCheck::Reach::Covered, nullptr, "is covered by cover"},
    };
    for (const auto& c : cases) {
        const TapCheck t = checkTappable(root, *c.v);
        EXPECT_EQ(t.reach, c.reach) << c.v->name();
        EXPECT_EQ(t.target, c.target) << c.v->name();
        EXPECT_NE(t.whyNot().find(c.why), std::string::npos) << c.v->name() << ": " << t.whyNot();
    }
}
