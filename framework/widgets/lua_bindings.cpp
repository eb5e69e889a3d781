// Exports of the widgets: the list view and its rows, the small controls (grey-outs, countdowns,
// priority groups, the radar), the recycling scroll view's item hooks, the HUD and model view
// components and the colliders they measure. Item callbacks are a script table and function.
#include <optional>
#include <string>
#include <vector>

#include "engine/lua/LuaClass.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/scripting/LuaCallback.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RecyclingScrollView.h"
#include "framework/widgets/ButtonDisableGray.h"
#include "framework/widgets/Clickable.h"
#include "framework/widgets/FragmentScroll.h"
#include "framework/widgets/ModelYaw.h"
#include "framework/widgets/NButton.h"
#include "framework/widgets/ScrollDragOneByOne.h"
#include "framework/widgets/PVPTableView.h"
#include "framework/widgets/TabGroupView.h"
#include "engine/lua/LuaDelegate.h"
#include "framework/widgets/ColliderHudContainer.h"
#include "framework/widgets/CountDownFormatTime.h"
#include "framework/widgets/DynamicScrollViewItem.h"
#include "framework/widgets/FollowWorldObject.h"
#include "framework/widgets/IntroInfoSender.h"
#include "framework/widgets/ListView.h"
#include "framework/widgets/ModelView.h"
#include "framework/widgets/PassportLevelItem.h"
#include "framework/widgets/PriorityVisibleGroup.h"
#include "framework/widgets/Radar.h"
#include "framework/widgets/Touchable.h"
#include "framework/widgets/Touchable3DGrid.h"

namespace bv {

// addEnum takes only a description, so the script name and the name/value pairs of an enum come
// from its specialization here. They stand in namespace bv, where the primary template lives, and
// ahead of the add functions, because a specialization has to be declared before the first use
// that would instantiate it.
template <>
struct LuaEnumTraits<fw::ListViewOrientation> {
    static constexpr const char* name = "ListViewOrientation";
    // The strings are what scripts write, so renaming one breaks scripts even though the C++ still
    // compiles. An enumerator added to the C++ enum needs its own pair here as well, since nothing
    // derives this list from the enum.
    static constexpr std::pair<const char*, fw::ListViewOrientation> values[] = {
        {"Vertical", fw::ListViewOrientation::Vertical}, {"Horizontal", fw::ListViewOrientation::Horizontal}};
};

template <>
struct LuaEnumTraits<fw::CountDownFormatTime::FormatTypeEnum> {
    using E = fw::CountDownFormatTime::FormatTypeEnum;
    // The bare name, without the owning class. Nest looks the enum up as a Lua global under
    // exactly this string, so it has to match the third argument of the Nest call in addControls.
    static constexpr const char* name = "FormatTypeEnum";
    static constexpr std::pair<const char*, E> values[] = {
        {"All_Sec", E::All_Sec}, {"Day_Hour_Min_Sec", E::Day_Hour_Min_Sec}, {"Hour_Min_Sec", E::Hour_Min_Sec}};
};

template <>
struct LuaEnumTraits<fw::IntroInfoSender::IntroPoint> {
    using E = fw::IntroInfoSender::IntroPoint;
    static constexpr const char* name = "IntroPoint";
    // The keys repeat the enumerators letter for letter, mixed prefixes included, so scripts use
    // the same spelling as the C++ side.
    static constexpr std::pair<const char*, E> values[] = {
        {"m_RankListBtn", E::m_RankListBtn}, {"m_Close", E::m_Close}, {"PVEAIBtn", E::PVEAIBtn}};
};

}  // namespace bv

namespace bv::fw {

namespace {

// Owner.Name = Name, for enums the scripts reach through their class.
void Nest(LuaBindingSet& s, const std::string& owner, const std::string& name) {
    // The installer is handed over to run later with a lua_State, so the lambda captures both
    // strings by value; references to the parameters would dangle once Nest returns. The first
    // string labels the installer, for example "IntroInfoSender.IntroPoint", and the last one is
    // annotation text that describes the same assignment.
    s.addInstaller({owner + "." + name,
                    [owner, name](lua_State* L) {
                        // Both globals must already exist when this runs. lua_getglobal pushes nil
                        // for a missing owner, and lua_rawset needs a real table at that slot; a
                        // missing enum would push nil as the value and so leave the owner without
                        // the field.
                        lua_getglobal(L, owner.c_str());
                        lua_pushstring(L, name.c_str());
                        lua_getglobal(L, name.c_str());
                        // The stack now holds owner table, key, value, which puts the table at -3.
                        // The raw form stores the field directly, without going through a
                        // __newindex metamethod of the class table. It pops key and value, and the
                        // pop after it drops the table, so the stack ends at the height it started
                        // with.
                        lua_rawset(L, -3);
                        lua_pop(L, 1);
                    },
                    "---@type " + name + "\n" + owner + "." + name + " = " + name + "\n"});
}

// Turns handles into plain pointers for one read and skips those that resolve to null. Order is
// kept but positions are not: with three handles whose middle one is gone, the result has two
// entries and the third object sits second. Callers must not use an index into the result as an
// index into the handle list.
template <class T>
std::vector<T*> Resolve(const std::vector<Handle<T>>& handles) {
    std::vector<T*> out;
    for (auto& h : handles)
        if (T* t = h.get()) out.push_back(t);
    return out;
}

void addLists(LuaBindingSet& s) {
    // Registered ahead of ListView, whose m_Orientation field has this type.
    s.addEnum<ListViewOrientation>("The scroll axis of a ListView.");
    // Entries bound with field point straight at a data member, so writing m_CellSize or
    // m_CellSpacing runs no ListView code by itself; the methods do the work. The two cell counts
    // are computed from the containers on each read, and scripts get just the numbers, never the
    // containers. UpdateList takes an optional so that a script can leave the argument out, which
    // counts as false.
    s.addClass<ListView>("ListView")
        .base<Widget>()
        .doc("A list that keeps only the viewport's rows plus three alive and reuses them as it scrolls; "
             "its script draws rows with DrawCell(rowHandle, index).")
        .method<&ListView::SetDataSize>("SetDataSize", {"num"})
        .method<&ListView::NotifyDataSetChanged>("NotifyDataSetChanged")
        .method<&ListView::ScrollTo>("ScrollTo", {"index"})
        .method<&ListView::OnScrollChanged>("OnScrollChanged", {"pos"})
        .memberDoc("Connect to the scroll area's value-changed event.")
        .method<&ListView::GetCellObject>("GetCellObject", {"index"})
        .method<&ListView::SetSiblingIndex>("SetSiblingIndex", {"cellIndex", "index"})
        .method<&ListView::SetLastSiblingIndex>("SetLastSiblingIndex", {"index"})
        .method<&ListView::SetDefaultSiblingIndex>("SetDefaultSiblingIndex", {"defaultIndex"})
        .method<&ListView::ResetStatus>("ResetStatus")
        .method<[](ListView& l, std::optional<bool> force) { l.UpdateList(force.value_or(false)); }>("UpdateList",
                                                                                                    {"forceUpdateCells"})
        .property<&ListView::dataSize>("dataSize")
        .property<&ListView::realDataSize>("realDataSize")
        .property<[](const ListView& l) { return int(l.visiableCells().size()); }>("visibleCellCount")
        .property<[](const ListView& l) { return int(l.unuseCells().size()); }>("idleCellCount")
        .field<&ListView::m_MediatorAlias>("m_MediatorAlias")
        .field<&ListView::m_CellSize>("m_CellSize")
        .field<&ListView::m_CellSpacing>("m_CellSpacing")
        .field<&ListView::m_GridItemMode>("m_GridItemMode")
        .field<&ListView::m_ExpandMode>("m_ExpandMode")
        .field<&ListView::m_CellItemCount>("m_CellItemCount")
        .field<&ListView::m_StartPadding>("m_StartPadding")
        .field<&ListView::m_EndPadding>("m_EndPadding")
        .field<&ListView::m_DefaultSiblingIndex>("m_DefaultSiblingIndex")
        .field<&ListView::m_Orientation>("m_Orientation");
    // index and m_MediatorAlias are bound as fields, while itemCount, itemMode and listView have a
    // getter alone, so a script can read them but has no setter for them. listView is resolved
    // from its handle on every read instead of being handed out as a stored pointer.
    s.addClass<ListCellView>("ListCellView")
        .base<Widget>()
        .doc("A reused row of a ListView; index is the data row it shows (-1 while idle).")
        .method<&ListCellView::DrawCell>("DrawCell", {"listHandle", "index"})
        .field<&ListCellView::m_MediatorAlias>("m_MediatorAlias")
        .field<&ListCellView::index>("index")
        .property<[](const ListCellView& c) { return c.itemCount; }>("itemCount")
        .property<[](const ListCellView& c) { return c.itemMode; }>("itemMode")
        .property<[](const ListCellView& c) { return c.listView.get(); }>("listView");
    // DrawCell has the same parameter names as the one of ListCellView, so a script handles a
    // whole row and a single grid item with one calling convention.
    s.addClass<ListCellItemView>("ListCellItemView")
        .base<Widget>()
        .doc("An item of a grid-mode list row.")
        .method<&ListCellItemView::DrawCell>("DrawCell", {"listHandle", "index"})
        .field<&ListCellItemView::m_MediatorAlias>("m_MediatorAlias");
}

// Binds the same three entries for any item type. Item must offer SetOnUpdateItemCallback as a
// static, since the lambda calls it without an object, and onUpdateItem on the instance. The
// callback therefore belongs to no single item: a script sets it once through the class table, and
// the items call it as they are updated.
template <class Item>
void addItemHook(LuaBindingSet& s, const char* name, const char* doc) {
    // The builder's type depends on Item, so each templated member call in the chain needs the
    // template keyword; without it the compiler reads the following < as a comparison.
    s.addClass<Item>(name)
        .template base<Behaviour>()
        .doc(doc)
        .template function<[](std::optional<LuaRef> self, std::optional<LuaRef> callback) {
            // Table and function arrive separately and are joined into one callback object here.
            // Both are optional, so nil passes the argument conversion and ScriptCallback decides
            // what it means.
            Item::SetOnUpdateItemCallback(ScriptCallback(self, callback));
        }>("SetOnUpdateItemCallback", {"super", "callback"})
        .memberDoc("callback(super, item, index) for every item the scroll view shows; replaces the earlier one.")
        .template function<&Item::RemoveOnUpdateItemCallback>("RemoveOnUpdateItemCallback")
        .template method<&Item::onUpdateItem>("onUpdateItem", {"index"});
}

void addControls(LuaBindingSet& s) {
    // IsGray is bound to a getter and setter pair and not to a field, so an assignment in a script
    // goes through setIsGray.
    s.addClass<UIGray>("UIGray")
        .base<Behaviour>()
        .doc("Greys the graphics of its object and descendants with the shared grey material.")
        .property<&UIGray::IsGray, &UIGray::setIsGray>("IsGray");
    // Lists no members because IsGray comes from the UIGray base, which is registered just above.
    s.addClass<ButtonDisableGray>("ButtonDisableGray").base<UIGray>().doc("Grey while the button on its object is not interactable.");
    s.addEnum<CountDownFormatTime::FormatTypeEnum>("How CountDownFormatTime writes the seconds left.");
    s.addClass<CountDownFormatTime>("CountDownFormatTime")
        .base<Behaviour>()
        .doc("Counts TotalSeconds down to 0 once a second into the text on its object.")
        .method<&CountDownFormatTime::StartCountDown>("StartCountDown")
        .method<&CountDownFormatTime::StopCountDown>("StopCountDown")
        .field<&CountDownFormatTime::TotalSeconds>("TotalSeconds")
        .field<&CountDownFormatTime::FormatType>("FormatType")
        .field<&CountDownFormatTime::Format>("Format")
        .field<&CountDownFormatTime::LessOneDayFormat>("LessOneDayFormat");
    // Has to follow the enum and the class, as it joins the two. Afterwards a script can write
    // CountDownFormatTime.FormatTypeEnum.All_Sec as well as the bare FormatTypeEnum.All_Sec.
    Nest(s, "CountDownFormatTime", "FormatTypeEnum");
    s.addClass<PriorityVisibleItem>("PriorityVisibleItem")
        .base<Behaviour>()
        .property<&PriorityVisibleItem::Group, &PriorityVisibleItem::setGroup>("Group");
    s.addClass<PriorityVisibleGroup>("PriorityVisibleGroup")
        .base<Behaviour>()
        .doc("Shows only the first of its items whose object is active.")
        .method<&PriorityVisibleGroup::UpdateVisible>("UpdateVisible");
    // Reading Percents or MaxPoints builds a new vector, so editing the table a script got back
    // leaves the chart as it was. To change the chart, assign a whole table or call SetPercent for
    // one axis.
    s.addClass<Radar>("Radar")
        .base<Graphic>()
        .doc("A five-axis radar chart; each axis is drawn at its percentage of the way to its end point.")
        .method<&Radar::SetPercent>("SetPercent", {"index", "value"})
        .method<&Radar::Refresh>("Refresh")
        .property<[](const Radar& r) { return std::vector<float>(r.Percents.begin(), r.Percents.end()); },
                  [](Radar& r, std::vector<float> v) {
                      // The length is checked before the first write, so a table of four numbers
                      // raises a script error and all five axes keep their old values instead of
                      // ending up half updated.
                      if (v.size() != r.Percents.size()) throw LuaScriptError("Radar.Percents takes five numbers");
                      // Goes through SetPercent, the same path as the single-axis call from
                      // scripts, so both ways of setting a value are treated alike. Indices are
                      // zero-based here, 0 to 4.
                      for (size_t i = 0; i < v.size(); ++i) r.SetPercent(int(i), v[i]);
                  }>("Percents")
        .property<[](const Radar& r) {
                      std::vector<RectTransform*> out;
                      // Null results are kept, unlike in Resolve, because the position carries
                      // meaning: entry 0 has to stay the centre and the others have to stay with
                      // their axes. The radar is passed along as the object the reference is
                      // resolved for.
                      for (auto& p : r.MaxPoints) out.push_back(p.get(&r));
                      return out;
                  },
                  [](Radar& r, std::vector<RectTransform*> points) {
                      // Empties the list first, so an assignment replaces the points and does not
                      // append to them. For the five axes a script passes six entries, the centre
                      // at position 0 and the end points at 1 to 5.
                      r.MaxPoints.clear();
                      for (RectTransform* p : points) r.MaxPoints.emplace_back().set(p);
                      // The loop writes the list directly and calls nothing on the chart, so the
                      // setter itself has to ask for the refresh after the last point is in place.
                      r.Refresh();
                  }>("MaxPoints")
        .memberDoc("The centre first, then one end point per axis.");
    addItemHook<DynamicScrollViewItem>(s, "DynamicScrollViewItem",
                                       "The recycling scroll view's item: one shared script callback draws every item.");
    addItemHook<PassportLevelItem>(s, "PassportLevelItem", "The passport level item of a recycling scroll view.");
}

void addWorld(LuaBindingSet& s) {
    // Both bounds properties call bounds() anew on each read, so they follow the collider as it is
    // now. They have no setter; a script changes the shape through center, size or radius of the
    // derived classes, which inherit these entries.
    s.addClass<Collider>("Collider")
        .base<Behaviour>()
        .property<[](const Collider& c) { return c.bounds().center; }>("boundsCenter")
        .property<[](const Collider& c) { return c.bounds().size(); }>("boundsSize")
        .property<&Collider::isTrigger, &Collider::setIsTrigger>("isTrigger");
    s.addClass<BoxCollider>("BoxCollider")
        .base<Collider>()
        .property<&BoxCollider::center, &BoxCollider::setCenter>("center")
        .property<&BoxCollider::size, &BoxCollider::setSize>("size");
    s.addClass<SphereCollider>("SphereCollider")
        .base<Collider>()
        .property<&SphereCollider::center, &SphereCollider::setCenter>("center")
        .property<&SphereCollider::radius, &SphereCollider::setRadius>("radius");
    // HudRoot goes through setHudRoot, while the two cameras are simply stored. The camera lambdas
    // convert between the member's own reference type and the plain Camera pointer that the
    // binding passes to scripts.
    s.addClass<ColliderHudContainer>("ColliderHudContainer")
        .base<Behaviour>()
        .doc("Keeps a HUD over the screen projection of the collider on its object.")
        .method<&ColliderHudContainer::SwapTopAndBottom>("SwapTopAndBottom")
        .method<&ColliderHudContainer::IsSwap>("IsSwap")
        .method<&ColliderHudContainer::ResetSwap>("ResetSwap")
        .property<&ColliderHudContainer::HudRoot, &ColliderHudContainer::setHudRoot>("HudRoot")
        .property<[](const ColliderHudContainer& h) { return h.WorldCamera.get(); },
                  [](ColliderHudContainer& h, Camera* c) { h.WorldCamera = c; }>("WorldCamera")
        .property<[](const ColliderHudContainer& h) { return h.UICamera.get(); },
                  [](ColliderHudContainer& h, Camera* c) { h.UICamera = c; }>("UICamera");
    // UILinkRectTransList can only be read as a property; entries are added with
    // AddUILinkRectTransform. Reading goes through Resolve, so rectangles that no longer exist are
    // left out and the table can be shorter than the list kept by the component.
    s.addClass<FollowWorldObject>("FollowWorldObject")
        .base<Behaviour>()
        .doc("Keeps a UI rectangle over this object's projection by the main camera.")
        .method<&FollowWorldObject::AddUILinkRectTransform>("AddUILinkRectTransform", {"rect"})
        .method<&FollowWorldObject::Reset>("Reset")
        .property<[](const FollowWorldObject& f) { return f.UICamera.get(); },
                  [](FollowWorldObject& f, Camera* c) { f.UICamera = c; }>("UICamera")
        .property<[](const FollowWorldObject& f) { return f.UIRectTrans.get(); },
                  [](FollowWorldObject& f, RectTransform* r) { f.UIRectTrans = r; }>("UIRectTrans")
        .property<[](const FollowWorldObject& f) { return f.ParentRectTransform.get(); },
                  [](FollowWorldObject& f, RectTransform* r) { f.ParentRectTransform = r; }>("ParentRectTransform")
        .field<&FollowWorldObject::offset>("offset")
        .property<[](const FollowWorldObject& f) { return Resolve(f.UILinkRectTransList); }>("UILinkRectTransList");
    // model has no setter. Scripts change what is shown through SetModelPath, SetModel or
    // ClearModel and use the property just to reach the current one.
    s.addClass<ModelView>("ModelView")
        .base<Behaviour>()
        .doc("Renders one pooled model with its own camera into a texture shown on this object.")
        .method<&ModelView::SetModelPath>("SetModelPath", {"path"})
        .method<&ModelView::SetModel>("SetModel", {"path", "model"})
        .method<&ModelView::ClearModel>("ClearModel")
        .property<&ModelView::model>("model");
    s.addClass<Touchable>("Touchable").base<Graphic>().doc("An invisible UI hit area.");
    // Raycast is wrapped in a lambda that fixes its signature to a point and an explicit camera,
    // whereas CheckPoint takes the point alone.
    s.addClass<Touchable3DGrid>("Touchable3DGrid")
        .base<Graphic>()
        .doc("An invisible hit area shaped like a ground rectangle of Size seen by MainCamera.")
        .method<[](const Touchable3DGrid& g, Vector2 point, Camera* camera) { return g.Raycast(point, camera); }>(
            "Raycast", {"screenPoint", "camera"})
        .method<&Touchable3DGrid::CheckPoint>("CheckPoint", {"screenPoint"})
        .property<[](const Touchable3DGrid& g) { return g.MainCamera.get(); },
                  [](Touchable3DGrid& g, Camera* c) { g.MainCamera = c; }>("MainCamera")
        .property<[](const Touchable3DGrid& g) { return g.TouchTransform.get(); },
                  [](Touchable3DGrid& g, Transform* t) { g.TouchTransform = t; }>("TouchTransform")
        .property<[](const Touchable3DGrid& g) { return g.Size; },
                  [](Touchable3DGrid& g, Vector2 size) {
                      g.Size = size;
                      // Takes no argument and so works from the stored state, which is why Size is
                      // assigned first; in the opposite order the corners would be computed from
                      // the previous size.
                      g.UpdateCorners();
                  }>("Size");
    s.addEnum<IntroInfoSender::IntroPoint>("Tutorial points an IntroInfoSender reports.");
    s.addClass<IntroInfoSender>("IntroInfoSender")
        .base<Behaviour>()
        .doc("Calls SendIntroGameObjInfo(introPointType, introObj) one frame after it starts.")
        .field<&IntroInfoSender::introPointType>("introPointType");
    // Same pattern as for FormatTypeEnum: it comes last because it needs the globals of both
    // registrations above it.
    Nest(s, "IntroInfoSender", "IntroPoint");
}

void addPagers(LuaBindingSet& s) {
    // The two counts are read-only, and a script changes the total through SetTotalCount. What the
    // items draw is decided elsewhere: their onUpdateItem is bound by addItemHook, together with
    // the shared callback a script sets on the item class.
    s.addClass<RecyclingScrollView>("RecyclingScrollView")
        .base<Behaviour>()
        .doc("A scroll view that keeps objects only for the items in sight; their item components hear onUpdateItem.")
        .method<&RecyclingScrollView::SetTotalCount>("SetTotalCount", {"count"})
        .method<&RecyclingScrollView::RefreshAll>("RefreshAll")
        .method<&RecyclingScrollView::ScrollToIndex>("ScrollToIndex", {"index"})
        .method<&RecyclingScrollView::GetItemObject>("GetItemObject", {"index"})
        .property<&RecyclingScrollView::totalCount>("totalCount")
        .property<&RecyclingScrollView::shownCount>("shownCount");
    // The key continer is spelled like the C++ member, and scripts have to use that spelling.
    // Neither container has a setter, so a script can work inside a page but not swap its
    // containers.
    s.addClass<Fragment>("Fragment")
        .base<Widget>()
        .doc("A page of a FragmentScroll.")
        .method<&Fragment::HiddenView>("HiddenView")
        .method<&Fragment::Hide>("Hide")
        .method<&Fragment::Show>("Show")
        .method<&Fragment::PreReopenView>("PreReopenView")
        .method<&Fragment::OpenSlider>("OpenSlider")
        .method<&Fragment::CloseSlider>("CloseSlider")
        .property<[](Fragment& f) { return f.fatherScroll(); }>("fatherScroll")
        .property<[](const Fragment& f) { return f.continer.get(); }>("continer")
        .property<[](const Fragment& f) { return f.contextContainer.get(); }>("contextContainer");
    // curIndex and pageCount are read-only, so paging goes through MoveToIndex, or through the
    // drag handlers when another object forwards its events. Those handlers take PointerEventData
    // by reference, a type registered by EventLuaBindings before this class is built.
    s.addClass<FragmentScroll>("FragmentScroll")
        .base<Widget>()
        .doc("A horizontal pager of fragments that snaps page by page.")
        .method<&FragmentScroll::RegisterData>("RegisterData", {"moduleName", "view"})
        .method<&FragmentScroll::Open>("Open")
        .method<&FragmentScroll::UpdateFragmentSize>("UpdateFragmentSize")
        .method<&FragmentScroll::UpdateFragment>("UpdateFragment")
        .method<&FragmentScroll::MoveToIndex>("MoveToIndex", {"index", "skipTween"})
        .method<&FragmentScroll::RemoveFragmentAt>("RemoveFragmentAt", {"index"})
        .method<&FragmentScroll::RemoveFragment>("RemoveFragment")
        .method<[](FragmentScroll& f, PointerEventData& e) { f.OnBeginDrag(e); }>("OnBeginDrag", {"eventData"})
        .memberDoc("A drag that began elsewhere (a touch strip's BindBeginDrag) moves the pager; also OnDrag, OnEndDrag.")
        .method<[](FragmentScroll& f, PointerEventData& e) { f.OnDrag(e); }>("OnDrag", {"eventData"})
        .method<[](FragmentScroll& f, PointerEventData& e) { f.OnEndDrag(e); }>("OnEndDrag", {"eventData"})
        .field<&FragmentScroll::enable>("enable")
        .field<&FragmentScroll::smoothSpeed>("smoothSpeed")
        .property<[](const FragmentScroll& f) {
                      // The pager stores a Transform, but scripts see a GameObject, so both
                      // directions convert. An unset or vanished content yields null here instead
                      // of being dereferenced, and the setter likewise accepts null and stores an
                      // empty reference.
                      Transform* t = f.content.get(&f);
                      return t ? t->gameObject() : nullptr;
                  },
                  [](FragmentScroll& f, GameObject* go) { f.content.set(go ? go->transform() : nullptr); }>("content")
        .property<[](const FragmentScroll& f) { return f.curIndex; }>("curIndex")
        .property<&FragmentScroll::pageCount>("pageCount");
    s.addClass<ScrollDragOneByOne>("ScrollDragOneByOne")
        .base<Behaviour>()
        .doc("A strip that a drag moves and a release snaps item by item.")
        .method<&ScrollDragOneByOne::Init>("Init", {"itemCount", "width", "left", "right"})
        .method<&ScrollDragOneByOne::UpdatePosition>("UpdatePosition")
        .method<&ScrollDragOneByOne::MoveToIndex>("MoveToIndex", {"index", "skipTween"});
    // selected has no setter; a script moves the selection with ChangeIndex or OnTabClick, and the
    // callback bound here reports the new index.
    s.addClass<TabGroupView>("TabGroupView")
        .base<Widget>()
        .doc("Tabs from the children Tabs/Tab<n> (with Active and InActive) and Group/Content<n>.")
        .method<[](TabGroupView& t, std::optional<LuaRef> self, std::optional<LuaRef> callback) {
            t.BindTabChanged(ScriptCallback(self, callback));
        }>("BindTabChanged", {"super", "callback"})
        .memberDoc("callback(super, index) after every selection; replaces the earlier one.")
        .method<&TabGroupView::ChangeIndex>("ChangeIndex", {"index"})
        .method<&TabGroupView::OnTabClick>("OnTabClick", {"index"})
        .method<&TabGroupView::ActiveTab>("ActiveTab", {"index"})
        .method<&TabGroupView::ResetTabs>("ResetTabs")
        .method<&TabGroupView::InitTabs>("InitTabs")
        .property<&TabGroupView::selected>("selected");
    // SetData and ResetData receive just a count. The cards themselves stay in the script, which
    // looks them up when DrawCell asks for a cell.
    s.addClass<PVPTableView>("PVPTableView")
        .base<Widget>()
        .doc("A card table of four-cell rows; its script draws every cell with DrawCell(cellHandle, card, cells).")
        .method<&PVPTableView::SetData>("SetData", {"dataCount"})
        .method<&PVPTableView::ResetData>("ResetData", {"dataCount"})
        .method<&PVPTableView::ShowCard>("ShowCard")
        .method<&PVPTableView::CloseTable>("CloseTable")
        .property<&PVPTableView::rowCount>("rowCount");
}

void addButtons(LuaBindingSet& s) {
    s.addClass<NButton>("NButton")
        .base<Selectable>()
        .doc("A button with a label per state, a click sound and a press animation.")
        .field<&NButton::audioName>("audioName")
        .field<&NButton::animationClip>("animationClip")
        .property<[](const NButton& b) { return b.isPress(); }>("isPress")
        .method<[](NButton& b, std::optional<LuaRef> self, std::optional<LuaRef> callback) {
            // Built once per AddClick call and then copied into the listener, which outlives this
            // function and its arguments.
            LuaCallback call = ScriptCallback(self, callback);
            // This adds a listener and removes none, in contrast to BindTabChanged: a script that
            // calls AddClick twice with the same function registers it twice. The lambda is
            // mutable so that Call can run on the captured copy as a non-const object.
            b.onClick().AddListener([call]() mutable { call.Call(); });
        }>("AddClick", {"super", "callback"})
        .memberDoc("callback(super) on every click.");
    s.addClass<ModelYaw>("ModelYaw")
        .base<Behaviour>()
        .doc("Turns model about the vertical axis under a horizontal drag, one degree a pixel.")
        .method<&ModelYaw::ResetRotation>("ResetRotation")
        .method<&ModelYaw::Turn>("Turn", {"dx"})
        .property<&ModelYaw::modelTransform, &ModelYaw::setModel>("model");
    // The getter is a constant, so a script test such as "if area.OnClick then" takes the false
    // branch even after a function was set. A script that needs to know has to remember it itself.
    s.addClass<Clickable>("Clickable")
        .base<Graphic>()
        .doc("An invisible area that runs OnClick when clicked.")
        .property<[](const Clickable&) { return false; },
                  [](Clickable& c, std::optional<LuaDelegate<void()>> fn) {
                      // An empty optional stands for nil and clears the handler. Otherwise the
                      // delegate is copied into the closure, because fn is gone when the setter
                      // returns while OnClick may run much later. Either way the previous handler
                      // is overwritten, so an area has one at a time.
                      if (fn)
                          c.OnClick = [f = *fn] { f(); };
                      else
                          c.OnClick = nullptr;
                  }>("OnClick")
        .memberDoc("Set a function (nil clears); reading tells nothing.");
}

}  // namespace

// The set is built on the first call and kept for the rest of the program; later calls return the
// same object. Initialization of a function-local static runs once even if several threads arrive
// together, and the const reference keeps callers from adding to it.
const LuaBindingSet& WidgetLuaBindings() {
    static const LuaBindingSet set = [] {
        // The results of these three calls are dropped; what matters is that they run before the
        // classes below are added, which build on types from outside this set.
        EngineTypeLuaBindings();
        UiPanelLuaBindings();
        EventLuaBindings();  // PointerEventData, which the drag handlers take
        LuaBindingSet s;
        // All five functions append to the same set. Within each one a base stands before the
        // classes that name it, as UIGray before ButtonDisableGray and Collider before
        // BoxCollider; keep that order when adding a class.
        addLists(s);
        addControls(s);
        addWorld(s);
        addPagers(s);
        addButtons(s);
        return s;
    }();
    return set;
}

}  // namespace bv::fw
