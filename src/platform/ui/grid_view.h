// Lays out its shown children in cells of a fixed size: a strip or block with
// a fixed number of cells per line (the constraint count), filled line by
// line from the upper-left corner. Hidden children take no cell. Unless given
// a size, the grid is as large as its cells.
#pragma once

#include "platform/ui/view.h"

namespace brastel::ui {

enum class GridConstraint {
    FixedColumnCount, // `count` cells per row, rows grow downwards
    FixedRowCount,    // `count` cells per column, columns grow to the right
};

class GridView : public View {
public:
    explicit GridView(std::string name = {});
    const char* typeName() const override { return "Grid"; }

    void setCellSize(Vec2 cell);
    void setSpacing(Vec2 spacing);
    void setPadding(float padding);
    void setConstraint(GridConstraint constraint, int count);
    Vec2 cellSize() const { return m_cell; }
    Vec2 spacing() const { return m_spacing; }
    GridConstraint constraint() const { return m_constraint; }
    int constraintCount() const { return m_count; }

    // Size of the block of cells for the shown children, padding included.
    Vec2 contentSize() const;
    // Where cell `index` (counting shown children only) has its centre, in
    // the grid's local coordinates.
    Vec2 cellCentre(int index) const;
    // Places the children now (also done whenever children change).
    void layout();

    void describe(nlohmann::json& out) const override;
    // Cells keep their content within the cell, so a strip's cells outside
    // its scroll window cost nothing to draw.
    bool childrenBoundedByRect() const override { return true; }

protected:
    void onChildrenChanged() override;
    // Appending a cell places only that cell, so filling a strip of n cells
    // costs n placements rather than n².
    void onChildAdded(View& child) override;

private:
    Vec2 m_cell{100, 100};
    Vec2 m_spacing;
    float m_padding = 0;
    GridConstraint m_constraint = GridConstraint::FixedColumnCount;
    int m_count = 1;
    bool m_inLayout = false;
    void place(View& child, int index);
};

} // namespace brastel::ui
