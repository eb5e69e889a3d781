#pragma once
// A component that sets UI rectangles: a layout group places and sizes its children, a
// self-controller (ContentSizeFitter) sizes its own rectangle. The rebuild pass calls the
// horizontal step on a whole tree before the vertical one, so heights can follow widths
// (wrapped text).
namespace bv {

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
    // Self-controllers run before the groups on the same object.
    virtual bool isSelfController() const { return false; }
    // Whether what the layout depends on changed unseen since the last call (children added,
    // removed, shown, hidden; the own rectangle resized); the pass then rebuilds the tree.
    virtual bool HasStructureChanged() { return false; }
};

}  // namespace bv
