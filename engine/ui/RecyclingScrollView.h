#pragma once
// A scroll view that keeps objects only for the items in sight: items of one size are laid down
// (or across) the content of the ScrollRect on the same object, made from a template child of
// the content and reused as the content moves. Whenever an object starts showing another index,
// the IRecyclingScrollItem components on it are told (the game's item scripts draw there).
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/ChildReference.h"

namespace bv {

class ScrollRect;

class RecyclingScrollView : public Behaviour {
public:
    RecyclingScrollView() = default;
    std::string_view typeName() const override { return "RecyclingScrollView"; }

    int totalCount() const { return m_TotalCount; }
    // Sizes the content for n items and shows the ones in sight (every one told again).
    void SetTotalCount(int n);
    // Tells every shown item its index again (the data changed).
    void RefreshAll() { Refresh(true); }
    // Moves the content so that item index is at the start of the view.
    void ScrollToIndex(int index);

    // The object showing index, or null when it is out of sight.
    GameObject* GetItemObject(int index) const;
    int shownCount() const { return int(m_Shown.size()); }
    int createdCount() const { return m_Created; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // The template (a child of the content, kept inactive); its rectangle's pivot and anchors are
    // set to the content's top (or left) edge.
    ChildReference<RectTransform> itemTemplate;
    float itemSize = 100;
    float spacing = 0;
    bool vertical = true;

private:
    struct Shown {
        int index;
        Handle<GameObject> object;
    };
    ScrollRect* scrollRect() const;
    void Refresh(bool force);
    GameObject* take();
    void place(GameObject* item, int index) const;
    static void Notify(GameObject* item, int index);

    int m_TotalCount = 0;
    int m_Created = 0;
    int m_Listener = 0;
    std::vector<Shown> m_Shown;
    std::vector<Handle<GameObject>> m_Idle;
};

}  // namespace bv
