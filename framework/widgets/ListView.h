#pragma once
// A scrolling list whose rows its script draws. Only a window of row objects (ListCellView) is
// alive, the viewport's worth plus three: rows leaving the window go to an idle pool, rows entering
// it come from the pool, so a list of 100,000 rows costs what a list of ten does. The scrolled
// content is the child "Cells"; its first row is the template for more. In grid mode every row
// holds m_CellItemCount items.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/ChildReference.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "framework/ui/Widget.h"
#include "framework/widgets/ListCellView.h"

namespace bv::fw {

enum class ListViewOrientation { Vertical = 0, Horizontal = 1 };

class ListView : public Widget {
public:
    ListView() = default;
    std::string_view typeName() const override { return "ListView"; }

    void InitView(const ViewArgs& args) override;
    void OnInitViewStart(const ViewArgs& args) override;
    void CloseView() override;
    void DestroyView() override;

    void SetDataSize(int num);
    void NotifyDataSetChanged() { UpdateList(true); }
    void ScrollTo(int index);
    void OnScrollChanged(Vector2 pos);
    // The row object (list mode) or item object (grid mode) showing index, or null.
    GameObject* GetCellObject(int index) const;
    void SetSiblingIndex(int cellIndex, int index);
    void SetLastSiblingIndex(int index);
    void SetDefaultSiblingIndex(int defaultIndex);
    void ResetStatus() {}

    void UpdateList(bool forceUpdateCells = false);
    ListCellView* ActiveCell(int index);
    void DeactiveCell(ListCellView* cell);
    ListCellView* DynamicCell();
    int ComputeCurrentPosition() const;
    int ComputeVisiableNum() const;
    void UpdateCellsRect();
    void UpdateExpand();

    // Length of all rows along the scroll axis, paddings included.
    float contentLength() const;
    float viewportLength() const;
    // The scroll bar value ScrollTo gives for index (1 at the start, 0 at the end).
    float ScrollValueFor(int index) const;

    int dataSize() const { return m_DataSize; }
    int realDataSize() const { return m_RealDataSize; }
    const std::vector<Handle<ListCellView>>& unuseCells() const { return m_UnuseCells; }
    const std::vector<Handle<ListCellView>>& visiableCells() const { return m_VisiableCells; }
    // Rows ever made by DynamicCell; tests and benchmarks read it.
    int createdCellCount() const { return m_CreatedCells; }

    // Settings.
    ChildReference<Scrollbar> m_ScrollBar;
    std::string m_MediatorAlias;
    float m_CellSize = 100;
    float m_CellSpacing = 0;
    bool m_GridItemMode = false;
    bool m_ExpandMode = false;
    int m_CellItemCount = 1;
    float m_StartPadding = 0;
    float m_EndPadding = 0;
    int m_DefaultSiblingIndex = 0;
    ListViewOrientation m_Orientation = ListViewOrientation::Vertical;

    int m_DataSize = 0;
    int m_RealDataSize = 0;
    int lastScrollToPos = -1;
    bool initList = false;

private:
    int axis() const { return m_Orientation == ListViewOrientation::Vertical ? 1 : 0; }
    void adopt(ListCellView* cell);
    // A scroll area on this object that moves "Cells" drives the list without a script's help.
    void connectScrollArea();
    void disconnectScrollArea();
    void restoreSize();
    ListCellView* inUse(int index) const;

    std::vector<Handle<ListCellView>> m_UnuseCells;
    std::vector<Handle<ListCellView>> m_VisiableCells;
    Handle<RectTransform> m_ListRect;
    Vector2 m_ListRectOriginSize;
    Handle<GameObject> m_Cells;
    Handle<RectTransform> m_ListCellsRect;
    Handle<GameObject> m_DynamicCell;
    Handle<RectTransform> m_DynamicCellRect;
    int m_LastPosition = -1;
    int m_LastVisiableNum = 0;
    int m_CreatedCells = 0;
    Handle<ScrollRect> m_ScrollArea;
    int m_ScrollListener = 0;
    bool m_Inited = false;
    // The window's slots, kept between updates so a scroll allocates nothing.
    std::vector<ListCellView*> m_Window;
    std::vector<ListCellView*> m_Release;
};

}  // namespace bv::fw
