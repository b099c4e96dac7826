/*
 * Places shown children in equal cells, line by line from the upper-left corner. Setters that
 * change something, and changes to the children, lead to layout(), which sizes the grid first and
 * then places each shown child by its running index. Appending has a shorter path that places the
 * new child alone when the earlier cells cannot have moved.
 */
#include "platform/ui/grid_view.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace brastel::ui {

GridView::GridView(std::string name) : View(std::move(name)) {}

void GridView::setCellSize(Vec2 cell) {
    if (cell == m_cell) return;
    m_cell = cell;
    layout();
}

void GridView::setSpacing(Vec2 spacing) {
    if (spacing == m_spacing) return;
    m_spacing = spacing;
    layout();
}

void GridView::setPadding(float padding) {
    if (padding == m_padding) return;
    m_padding = padding;
    layout();
}

void GridView::setConstraint(GridConstraint constraint, int count) {
    // The count is a divisor in contentSize and cellCentre, so it must not drop below 1.
    count = std::max(1, count);
    if (constraint == m_constraint && count == m_count) return;
    m_constraint = constraint;
    m_count = count;
    layout();
}

namespace {
int shownChildren(const View& v) {
    int n = 0;
    for (const auto& c : v.children()) n += c->isVisible() ? 1 : 0;
    return n;
}
} // namespace

Vec2 GridView::contentSize() const {
    const int n = shownChildren(*this);
    int cols = 0, rows = 0;
    if (n > 0) {
        // Rounds up: 7 children at 3 per line give (7 + 2) / 3 = 3 lines. A single short line is
        // only as long as its children.
        const int lines = (n + m_count - 1) / m_count;
        const int across = std::min(n, m_count);
        if (m_constraint == GridConstraint::FixedColumnCount) {
            cols = across;
            rows = lines;
        } else {
            rows = across;
            cols = lines;
        }
    }
    auto extent = [](int k, float cell, float gap) { return k > 0 ? k * cell + (k - 1) * gap : 0.0f; };
    return {extent(cols, m_cell.x, m_spacing.x) + 2 * m_padding, extent(rows, m_cell.y, m_spacing.y) + 2 * m_padding};
}

Vec2 GridView::cellCentre(int index) const {
    int col, row;
    if (m_constraint == GridConstraint::FixedColumnCount) {
        col = index % m_count;
        row = index / m_count;
    } else {
        row = index % m_count;
        col = index / m_count;
    }
    const Rect r = localRect();
    const float left = r.x + m_padding, top = r.y + r.h - m_padding;
    return {left + col * (m_cell.x + m_spacing.x) + m_cell.x / 2, top - row * (m_cell.y + m_spacing.y) - m_cell.y / 2};
}

void GridView::layout() {
    if (m_inLayout) return;
    m_inLayout = true;
    // Sizing comes first because cellCentre measures from localRect().
    setContentSize(contentSize());
    int index = 0;
    for (const auto& c : children())
        if (c->isVisible()) place(*c, index++);
    m_inLayout = false;
    markRedraw();
}

void GridView::place(View& c, int index) {
    const Vec2 p = cellCentre(index);
    // A cell's pivot may be anywhere; its rectangle is centred on the cell.
    const Rect cr = c.localRect();
    // The offset from the child's position to its rectangle's centre, with its scale and rotation
    // applied. An unscaled, unturned child with rectangle (0, 0, 80, 60) gets (40, 30), so a cell
    // centred at (160, -160) puts its position at (120, -190).
    const Vec2 off = c.localTransform().applyVector({cr.x + cr.w / 2, cr.y + cr.h / 2});
    c.setPosition(p.x - off.x, p.y - off.y, c.position().z);
}

void GridView::onChildrenChanged() { layout(); }

void GridView::onChildAdded(View& child) {
    const Vec2 before = View::size();
    const Vec2 after = contentSize();
    // The cells already placed stay put when the new one is the last and the
    // grid's upper-left corner, where the first cell sits, does not move.
    const bool last = !children().empty() && children().back().get() == &child;
    const Vec2 size = hasExplicitSize() ? before : after;
    const Vec2 pv = pivot();
    // Compares the left and top edges before and after. With pivot (0, 1) both stay at 0; with
    // pivot x 0.5, growing from 320 to 430 wide moves the left edge from -160 to -215, and every
    // shown child needs placing again.
    const bool anchored = -pv.x * size.x == -pv.x * before.x && (1 - pv.y) * size.y == (1 - pv.y) * before.y;
    if (!last || !anchored || m_inLayout) {
        layout();
        return;
    }
    setContentSize(after);
    if (child.isVisible()) {
        int shown = 0;
        for (const auto& c : children()) shown += c->isVisible() ? 1 : 0;
        place(child, shown - 1);
    }
    markRedraw();
}

void GridView::describe(nlohmann::json& out) const {
    out["constraintCount"] = m_count;
    out["cellSize"] = {m_cell.x, m_cell.y};
}

} // namespace brastel::ui
