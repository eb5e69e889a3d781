#pragma once
// A scene object: name, active switch, layer, its components (the first is always its transform)
// and its children, which it owns.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ChildList.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace bv {

class Scene;
class Transform;
class RectTransform;

class GameObject final : public Object {
public:
    ~GameObject() override;
    std::string_view typeName() const override { return "GameObject"; }

    // Creates an active object with a plain transform (or a UI rectangle) under parent, or at the
    // root of the active scene when parent is null.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    static GameObject* CreateUI(std::string name = "GameObject", Transform* parent = nullptr);

    Transform* transform() const { return m_Transform; }
    // Null for an object made without a UI rectangle. Kept, not looked up: loops over many
    // UI objects ask for it per object.
    RectTransform* rectTransform() const { return m_RectTransform; }
    Scene* scene() const { return m_Scene; }

    bool activeSelf() const { return m_ActiveSelf; }
    bool activeInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);

    int layer() const { return m_Layer; }
    void setLayer(int layer) { m_Layer = layer; }
    const std::string& tag() const { return m_Tag; }
    void setTag(std::string tag) { m_Tag = std::move(tag); }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        attachComponent(std::move(owned));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component) {
        Component* raw = component.get();
        attachComponent(std::move(component));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    // Pre-order: this object first, then each child's subtree in child order. Walked with an
    // explicit stack, so a deep tree does not need a deep call stack.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_ActiveInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        if (m_Children.empty()) return nullptr;
        std::vector<const GameObject*> stack;
        pushChildrenReversed(stack);
        while (!stack.empty()) {
            const GameObject* o = stack.back();
            stack.pop_back();
            if (!includeInactive && !o->m_ActiveInHierarchy) continue;
            if (T* t = o->GetComponent<T>()) return t;
            o->pushChildrenReversed(stack);
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !m_ActiveInHierarchy) return;
        GetComponents(out);
        if (m_Children.empty()) return;
        std::vector<const GameObject*> stack;
        pushChildrenReversed(stack);
        while (!stack.empty()) {
            const GameObject* o = stack.back();
            stack.pop_back();
            if (!includeInactive && !o->m_ActiveInHierarchy) continue;
            o->GetComponents(out);
            o->pushChildrenReversed(stack);
        }
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    // This object first, then each parent up to the root.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* o = this; o; o = o->m_Parent)
            if (includeInactive || o->m_ActiveInHierarchy)
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const GameObject* o = this; o; o = o->m_Parent)
            if (includeInactive || o->m_ActiveInHierarchy) o->GetComponents(out);
        return out;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return m_Components; }
    // The typeBits of all components or'ed together, kept as they come and go: passes over many
    // objects (the layout's) skip an object that has nothing of theirs without visiting its
    // components.
    uint32_t componentTypeBits() const { return m_ComponentTypeBits; }
    Component* GetComponentByTypeName(std::string_view typeName) const;

    GameObject* parent() const { return m_Parent; }
    size_t childCount() const { return m_Children.size(); }
    GameObject* child(size_t i) const { return m_Children.at(i); }

    // The first active object with that name, or with that path ("a/b/c", "/root/child").
    static GameObject* Find(std::string_view nameOrPath);

private:
    friend class Transform;
    friend class Component;
    friend class ChildList;
    friend class Scene;
    friend class SceneManager;

    explicit GameObject(std::string name);
    static GameObject* CreateWith(std::string name, Transform* parent, bool ui);
    void destroyNow() override;
    void attachComponent(std::unique_ptr<Component> component);
    void removeComponent(Component* component);

    // Activation walks. parentActive: whether the new parent chain is active.
    void refreshActive(bool parentActive);
    void activateTree();
    void deactivateTree();
    void activateSelf();
    void deactivateSelf();
    // enter(child) does a descendant's own work and says whether to walk its children;
    // more(node) says whether the rest of node's children are still walked.
    template <class Enter, class More>
    void walkBelow(Enter&& enter, More&& more);
    void runDestroyHooks();
    void unregisterTree();
    void setSceneRecursive(Scene* scene);

    // Children last first, so popping them from a stack visits them in order.
    void pushChildrenReversed(std::vector<const GameObject*>& stack) const {
        for (size_t i = m_Children.size(); i-- > 0;) stack.push_back(m_Children.at(i));
    }
    std::unique_ptr<GameObject> detachFromParent();
    void attachTo(GameObject* parent, std::unique_ptr<GameObject> self, size_t index);

    Transform* m_Transform = nullptr;
    RectTransform* m_RectTransform = nullptr;
    Scene* m_Scene = nullptr;
    GameObject* m_Parent = nullptr;
    std::vector<std::unique_ptr<Component>> m_Components;
    uint32_t m_ComponentTypeBits = 0;
    ChildList m_Children;
    size_t m_SiblingSlot = 0;  // where this object sits in its parent's (or scene's) list
    std::string m_Tag = "Untagged";
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = false;
    bool m_BeingDestroyed = false;
};

template <class T>
T* Component::GetComponent() const {
    return m_GameObject ? m_GameObject->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_GameObject ? m_GameObject->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return m_GameObject ? m_GameObject->GetComponentInParent<T>(includeInactive) : nullptr;
}

}  // namespace bv
