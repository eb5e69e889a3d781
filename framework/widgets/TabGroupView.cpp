/*
 * Finds numbered tab and page children by name and shows the look and page of the selected index.
 * InitTabs fills the two maps first; InitView and clicks then go through ChangeIndex, which
 * switches the objects, calls the bound callback, calls the script and records the index in
 * m_last. A click on the index already in m_last is dropped, while a direct ChangeIndex runs in
 * full each time.
 */
#include "framework/widgets/TabGroupView.h"

#include <charconv>

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "framework/core/Debugger.h"

namespace bv::fw {

namespace {
// The decimal index after prefix, or false (the whole rest must be digits).
bool IndexAfter(const std::string& name, std::string_view prefix, int& index) {
    // An empty rest fails here. "Tab12" gives 12; in "Tab1a" parsing stops at the a, so end is not
    // last; a number too large for int comes back as an error in ec.
    if (name.size() <= prefix.size()) return false;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    auto [end, ec] = std::from_chars(first, last, index);
    return ec == std::errc() && end == last;
}

GameObject* Child(GameObject* go, const char* name) {
    Transform* t = go ? go->transform()->Find(name) : nullptr;
    return t ? t->gameObject() : nullptr;
}

void Show(const Handle<GameObject>& h, bool shown) {
    if (GameObject* go = h.get()) go->SetActive(shown);
}
}  // namespace

bool TabGroupView::InitTabs() {
    bool ok = true;
    auto bad = [&](GameObject* c) {
        Debugger::LogError("TabGroupView " + gameObject()->name() + ": '" + c->name() +
                           "' does not end in a decimal index; it is left out");
        ok = false;
    };
    if (GameObject* tabs = Child(gameObject(), "Tabs")) {
        for (size_t i = 0; i < tabs->childCount(); ++i) {
            GameObject* c = tabs->child(i);
            if (c->name().rfind("Tab", 0) != 0) continue;
            int index = 0;
            if (!IndexAfter(c->name(), "Tab", index)) {
                bad(c);
                continue;
            }
            // The first child with an index wins: "Tab01" after "Tab1" also parses to 1, so it is
            // not mapped and gets no listener.
            if (m_tabsMap.count(index)) continue;
            m_tabsMap[index] = {index, c, Child(c, "Active"), Child(c, "InActive")};
            if (Button* b = c->GetComponent<Button>()) {
                // The listener holds a handle instead of a bare this and checks it on each click,
                // so a click after the view is gone does nothing.
                Handle<TabGroupView> self(this);
                b->onClick().AddListener([self, index] {
                    TabGroupView* v = self.get();
                    if (v && index != v->m_last) v->ChangeIndex(index);
                });
            }
        }
    }
    if (GameObject* group = Child(gameObject(), "Group")) {
        for (size_t i = 0; i < group->childCount(); ++i) {
            GameObject* c = group->child(i);
            if (c->name().rfind("Content", 0) != 0) continue;
            int index = 0;
            if (!IndexAfter(c->name(), "Content", index)) {
                bad(c);
                continue;
            }
            if (!m_contentMap.count(index)) m_contentMap[index] = {index, c};
        }
    }
    return ok;
}

void TabGroupView::InitView(const ViewArgs& args) {
    InitTabs();
    Widget::InitView(args);
    if (m_InitIndex >= 0) ChangeIndex(m_InitIndex);
}

void TabGroupView::OnWaitInitOpenViewEnd(const ViewArgs& args) {
    Widget::OnWaitInitOpenViewEnd(args);
    ChangeIndex(m_last);
}

void TabGroupView::BindTabChanged(LuaCallback callback) {
    m_indexChanged.Release();
    m_indexChanged = std::move(callback);
}

void TabGroupView::ChangeIndex(int index) {
    ActiveTab(index);
    if (m_indexChanged.IsValid()) {
        LuaCallback call = m_indexChanged;
        call.Call(index);
    }
    CallScript("OnTabChanged", index);
    // Set last, so selected() still gives the previous index while the callback and the script
    // run.
    m_last = index;
}

void TabGroupView::OnTabClick(int index) {
    if (index != m_last) ChangeIndex(index);
}

// An index in neither map leaves each tab inactive and each page hidden.
void TabGroupView::ActiveTab(int index) {
    for (auto& [i, tab] : m_tabsMap) {
        Show(tab.active, i == index);
        Show(tab.inactive, i != index);
    }
    for (auto& [i, content] : m_contentMap) Show(content.item, i == index);
}

void TabGroupView::ResetTabs() {
    for (auto& [i, tab] : m_tabsMap) {
        Show(tab.active, false);
        Show(tab.inactive, true);
    }
}

void TabGroupView::DestroyView() {
    m_indexChanged.Release();
    Widget::DestroyView();
}

}  // namespace bv::fw
