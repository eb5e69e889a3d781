/*
 * Collects the roots of UI trees whose layout changed and lays each one out once per pass. Marking
 * climbs through parents that have a live layout group and stores a handle to the topmost;
 * PerformLayout first polls the registered controllers, which can add marks, then takes the list
 * and rebuilds the roots that are still alive and active. A rebuild walks the tree four times:
 * widths are calculated from the children up and applied from the parents down, then heights the
 * same way, so height calculations can use the widths already applied.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>
#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/ILayoutController.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutUtility.h"

namespace bv {

namespace {

// The isBehaviour test must come first, since it is what makes the static_cast valid.
bool IsLive(const Component* c) {
    return c->isBehaviour() && static_cast<const Behaviour*>(c)->isActiveAndEnabled();
}

// The object's type bits can only rule a group out; when the bit is set, a component that is
// active and enabled must still be found, because a disabled group lays out nothing.
bool HasLayoutGroup(const GameObject* go) {
    if (!(go->componentTypeBits() & ui_bits::kLayoutGroup)) return false;
    for (const auto& c : go->components())
        if ((LayoutUtility::TraitsOf(c.get()) & LayoutUtility::kGroup) && IsLive(c.get())) return true;
    return false;
}

bool HasController(const GameObject* go) {
    if (!(go->componentTypeBits() & ui_bits::kLayoutControllerInterface)) return false;
    for (const auto& c : go->components())
        if ((LayoutUtility::TraitsOf(c.get()) & LayoutUtility::kController) && IsLive(c.get())) return true;
    return false;
}

// Children before parents: a group's sizes come from its children's.
template <class F>
void Calculate(RectTransform* rect, F&& step) {
    GameObject* go = rect->gameObject();
    // The walk ends at an object without a live group: its children are not visited and its own
    // elements get no calculate call. Their sizes still count, because GetSizes reads them
    // directly when asked.
    if (!go->activeInHierarchy() || !HasLayoutGroup(go)) return;
    for (size_t i = 0; i < go->childCount(); ++i)
        if (auto* child = go->child(i)->rectTransform()) Calculate(child, step);
    for (const auto& c : go->components())
        if (ILayoutElement* e = LayoutUtility::AsElement(c.get()); e && IsLive(c.get())) step(*e);
}

// Parents before children: a group sizes a child before the child lays out its own children.
template <class F>
void Control(RectTransform* rect, F&& step) {
    GameObject* go = rect->gameObject();
    if (!go->activeInHierarchy() || !(go->componentTypeBits() & ui_bits::kLayoutControllerInterface)) return;
    // Self-controllers (fitters) first, then the groups.
    std::array<ILayoutController*, 8> groups{};
    size_t groupCount = 0;
    bool any = false;
    for (const auto& c : go->components()) {
        ILayoutController* lc = LayoutUtility::AsController(c.get());
        if (!lc || !IsLive(c.get())) continue;
        any = true;
        // A self-controller is stepped at once, wherever it stands among the components, so the
        // size it sets is there before the groups divide it among the children.
        if (lc->isSelfController())
            step(*lc);
        else if (groupCount < groups.size())
            groups[groupCount++] = lc;
    }
    for (size_t i = 0; i < groupCount; ++i) step(*groups[i]);
    // A tree without controllers at its top is its own business (it is its own root).
    if (!any) return;
    for (size_t i = 0; i < go->childCount(); ++i)
        if (auto* child = go->child(i)->rectTransform()) Control(child, step);
}

}  // namespace

LayoutRebuilder* LayoutRebuilder::instance() {
    Engine* engine = Engine::current();
    return engine ? &engine->extension<LayoutRebuilder>() : nullptr;
}

// The climb stops at the first parent without a live group. With groups A > B > C, marking C
// stores A; if B has no group, marking C stores C itself.
void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
    LayoutRebuilder* self = instance();
    if (!self || !rect) return;
    RectTransform* root = rect;
    for (Transform* p = rect->parent(); p; p = p->parent()) {
        auto* prt = dynamic_cast<RectTransform*>(p);
        if (!prt || !HasLayoutGroup(prt->gameObject())) break;
        root = prt;
    }
    // With no group directly above, the object needs a live controller of its own; otherwise a
    // rebuild from here would do nothing, so no mark is kept.
    if (root == rect && !HasController(rect->gameObject())) return;
    self->markRoot(root);
}

// The search keeps the list free of duplicates: three children marking the same group cost one
// rebuild.
void LayoutRebuilder::markRoot(RectTransform* root) {
    ObjectRef ref = root->ref();
    if (std::find(m_Roots.begin(), m_Roots.end(), ref) == m_Roots.end()) m_Roots.push_back(ref);
}

// Runs outside the pass: a pending mark on the same root stays, and rebuildCount does not change.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (rect) Rebuild(rect);
}

void LayoutRebuilder::Rebuild(RectTransform* root) {
    Calculate(root, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
    Control(root, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
    Calculate(root, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
    Control(root, [](ILayoutController& c) { c.SetLayoutVertical(); });
}

void LayoutRebuilder::RegisterController(Component* controller) {
    if (!controller) return;
    ObjectRef ref = controller->ref();
    if (std::find(m_Controllers.begin(), m_Controllers.end(), ref) == m_Controllers.end()) m_Controllers.push_back(ref);
}

void LayoutRebuilder::UnregisterController(Component* controller) {
    if (controller) std::erase(m_Controllers, controller->ref());
}

void LayoutRebuilder::PerformLayout() {
    // A nested call from inside a layout callback returns at once, so the pass never runs within
    // itself.
    if (m_Running) return;
    m_Running = true;
    std::erase_if(m_Controllers, [](ObjectRef ref) { return Object::Resolve(ref) == nullptr; });
    // Indexed rather than iterated, so a controller registered during the poll cannot invalidate
    // the loop.
    for (size_t i = 0; i < m_Controllers.size(); ++i) {
        auto* c = dynamic_cast<Component*>(Object::Resolve(m_Controllers[i]));
        ILayoutController* lc = c ? LayoutUtility::AsController(c) : nullptr;
        if (lc && IsLive(c) && lc->HasStructureChanged()) MarkLayoutForRebuild(c->gameObject()->rectTransform());
    }
    // Marks just made by the poll belong to this batch. Taking the list out first means marks made
    // by the rebuilds gather in an empty m_Roots and do not disturb the loop below.
    auto roots = std::move(m_Roots);
    m_Roots.clear();
    for (ObjectRef ref : roots)
        if (auto* rt = dynamic_cast<RectTransform*>(Object::Resolve(ref)); rt && rt->gameObject()->activeInHierarchy()) {
            Rebuild(rt);
            ++m_RebuildCount;
        }
    m_Running = false;
}

}  // namespace bv
