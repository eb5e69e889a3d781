/*
 * Turns the child count, cell size and constraint into column and row counts, then into the size
 * the group reports and a place for each child. In Flexible mode the row count comes from the
 * group's current width, so that width has to be settled before the vertical input is calculated.
 * The same fitting count is used again when the cells are placed.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <climits>
#include <cmath>

#include "engine/core/RectTransform.h"

namespace bv {

namespace {

// Rounds up, with a little slack so float noise on an exact division adds no extra line: 6 over 3
// gives 2, 7 over 3 gives 3.
int CeilDiv(size_t count, int per) { return int(std::ceil(float(count) / float(per) - 0.001f)); }

}  // namespace

int GridLayoutGroup::fitting(int axis) const {
    Rect r = rectTransform()->rect();
    float cell = axis == 0 ? m_CellSize.x : m_CellSize.y;
    float gap = axis == 0 ? m_Spacing.x : m_Spacing.y;
    if (cell + gap <= 0) return INT_MAX;
    float size = axis == 0 ? r.width : r.height;
    float pad = float(axis == 0 ? padding().horizontal() : padding().vertical());
    // A line of n cells has n - 1 gaps, so one gap is added to the room before dividing: 320 wide
    // without padding, cells of 100 and gaps of 10 give 330 / 110 = 3. The 0.001 keeps rounding
    // from making that 2.
    return std::max(1, int(std::floor((size - pad + gap + 0.001f) / (cell + gap))));
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    size_t n = m_RectChildren.size();
    int minColumns = 1, preferredColumns = 1;
    if (m_Constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = m_ConstraintCount;
    } else if (m_Constraint == Constraint::FixedRowCount) {
        minColumns = preferredColumns = CeilDiv(n, m_ConstraintCount);
    } else {
        // Flexible prefers a roughly square block, 4 columns for 10 children, but can shrink to
        // one column.
        preferredColumns = int(std::ceil(std::sqrt(float(n))));
    }
    float pad = float(padding().horizontal());
    SetLayoutInputForAxis(pad + (m_CellSize.x + m_Spacing.x) * float(minColumns) - m_Spacing.x,
                          pad + (m_CellSize.x + m_Spacing.x) * float(preferredColumns) - m_Spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    size_t n = m_RectChildren.size();
    int minRows;
    if (m_Constraint == Constraint::FixedColumnCount)
        minRows = CeilDiv(n, m_ConstraintCount);
    else if (m_Constraint == Constraint::FixedRowCount)
        minRows = m_ConstraintCount;
    else
        minRows = int(std::ceil(float(n) / float(fitting(0))));
    float space = float(padding().vertical()) + (m_CellSize.y + m_Spacing.y) * float(minRows) - m_Spacing.y;
    SetLayoutInputForAxis(space, space, -1, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    // Sizes in the horizontal step, positions (which need both counts) in the vertical one.
    if (axis == 0) {
        for (RectTransform* child : m_RectChildren) {
            child->setAnchorMin({0, 1});
            child->setAnchorMax({0, 1});
            child->setSizeDelta(m_CellSize);
        }
        return;
    }
    int n = int(m_RectChildren.size());
    // The clamps below use n as an upper bound, which must not be less than 1.
    if (n == 0) return;
    int cellCountX = 1, cellCountY = 1;
    if (m_Constraint == Constraint::FixedColumnCount) {
        cellCountX = m_ConstraintCount;
        if (n > cellCountX) cellCountY = n / cellCountX + (n % cellCountX > 0 ? 1 : 0);
    } else if (m_Constraint == Constraint::FixedRowCount) {
        cellCountY = m_ConstraintCount;
        if (n > cellCountY) cellCountX = n / cellCountY + (n % cellCountY > 0 ? 1 : 0);
    } else {
        cellCountX = fitting(0);
        cellCountY = fitting(1);
    }
    // Splits the corner number: the remainder says right, the quotient says lower, so LowerRight
    // (3) sets both.
    int cornerX = int(m_StartCorner) % 2, cornerY = int(m_StartCorner) / 2;
    int perMainAxis, actualX, actualY;
    if (m_StartAxis == Axis::Horizontal) {
        perMainAxis = cellCountX;
        // Alignment works on the columns really used: 2 children with room for 5 columns are
        // aligned as a block 2 wide.
        actualX = std::clamp(cellCountX, 1, n);
        actualY = std::clamp(cellCountY, 1, CeilDiv(size_t(n), perMainAxis));
    } else {
        perMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, n);
        actualX = std::clamp(cellCountX, 1, CeilDiv(size_t(n), perMainAxis));
    }
    actualX = std::max(1, actualX);
    actualY = std::max(1, actualY);
    Vector2 required{float(actualX) * m_CellSize.x + float(actualX - 1) * m_Spacing.x,
                     float(actualY) * m_CellSize.y + float(actualY - 1) * m_Spacing.y};
    Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int i = 0; i < n; ++i) {
        int posX, posY;
        if (m_StartAxis == Axis::Horizontal) {
            posX = i % perMainAxis;
            posY = i / perMainAxis;
        } else {
            posX = i / perMainAxis;
            posY = i % perMainAxis;
        }
        // Mirrors inside the used block, so with 3 columns the first child of a row goes to column
        // 2.
        if (cornerX == 1) posX = actualX - 1 - posX;
        if (cornerY == 1) posY = actualY - 1 - posY;
        SetChildAlongAxis(m_RectChildren[i], 0, start.x + (m_CellSize.x + m_Spacing.x) * float(posX), m_CellSize.x);
        SetChildAlongAxis(m_RectChildren[i], 1, start.y + (m_CellSize.y + m_Spacing.y) * float(posY), m_CellSize.y);
    }
}

}  // namespace bv
