#pragma once
// A tab control built from named children: the buttons "Tabs/Tab<n>" (each with "Active" and
// "InActive" looks) and the pages "Group/Content<n>". Selecting a tab shows its look and page,
// tells the bound script callback and the view's own script ("OnTabChanged").
#include <map>
#include <string_view>

#include "engine/core/GameObject.h"
#include "framework/scripting/LuaCallback.h"
#include "framework/ui/Widget.h"

namespace bv::fw {

struct TabGroupTabInfo {
    int index = -1;
    Handle<GameObject> item, active, inactive;
};

struct TabGroupContentInfo {
    int index = -1;
    Handle<GameObject> item;
};

class TabGroupView : public Widget {
public:
    TabGroupView() = default;
    std::string_view typeName() const override { return "TabGroupView"; }

    void InitView(const ViewArgs& args) override;
    void OnWaitInitOpenViewEnd(const ViewArgs& args) override;
    void DestroyView() override;

    // Releases an earlier callback first.
    void BindTabChanged(LuaCallback callback);
    void ChangeIndex(int index);
    void OnTabClick(int index);
    void ActiveTab(int index);
    void ResetTabs();
    // Maps the tab and content children; names whose rest is not a decimal index are logged and
    // skipped. False when there was such a name.
    bool InitTabs();

    int selected() const { return m_last; }
    const std::map<int, TabGroupTabInfo>& tabs() const { return m_tabsMap; }
    const std::map<int, TabGroupContentInfo>& contents() const { return m_contentMap; }

    int m_InitIndex = -1;

private:
    LuaCallback m_indexChanged;
    std::map<int, TabGroupTabInfo> m_tabsMap;
    std::map<int, TabGroupContentInfo> m_contentMap;
    int m_last = -1;
};

}  // namespace bv::fw
