#pragma once
// Children in a grid of equal cells: filled row by row (startAxis Horizontal) or column by column
// from startCorner, as many per line as fit the group's width (Flexible) or a fixed number of
// columns or rows. Every child is sized to cellSize.
#include <algorithm>

#include "engine/ui/LayoutGroup.h"

namespace bv {

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    std::string_view typeName() const override { return "GridLayoutGroup"; }

    Corner startCorner() const { return m_StartCorner; }
    void setStartCorner(Corner c) { change(m_StartCorner, c); }
    Axis startAxis() const { return m_StartAxis; }
    void setStartAxis(Axis a) { change(m_StartAxis, a); }
    Vector2 cellSize() const { return m_CellSize; }
    void setCellSize(Vector2 v) { changeVector(m_CellSize, v); }
    Vector2 spacing() const { return m_Spacing; }
    void setSpacing(Vector2 v) { changeVector(m_Spacing, v); }
    Constraint constraint() const { return m_Constraint; }
    void setConstraint(Constraint c) { change(m_Constraint, c); }
    // At least 1.
    int constraintCount() const { return m_ConstraintCount; }
    void setConstraintCount(int v) { change(m_ConstraintCount, std::max(1, v)); }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override {
        SetCellsAlongAxis(1);
        RememberStructure();
    }

private:
    void changeVector(Vector2& field, Vector2 v) {
        if (field.x == v.x && field.y == v.y) return;
        field = v;
        SetDirty();
    }
    void SetCellsAlongAxis(int axis);
    // Cells that fit along the axis (at least 1).
    int fitting(int axis) const;

    Corner m_StartCorner = Corner::UpperLeft;
    Axis m_StartAxis = Axis::Horizontal;
    Vector2 m_CellSize{100, 100};
    Vector2 m_Spacing{0, 0};
    Constraint m_Constraint = Constraint::Flexible;
    int m_ConstraintCount = 2;
};

}  // namespace bv
