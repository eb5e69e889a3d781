/*
 * Builds, activates, searches and tears down the tree of scene objects. An object is owned by its
 * parent's child list or by its scene's root list and owns its components, while links back up are
 * raw pointers. Whether an object is active is cached from its own flag and its parent's state,
 * and a change of that cache drives the behaviours' awake, enable and disable hooks. Hooks can
 * alter the tree, so the walks that run them rely on weak references and indexes. Destruction runs
 * hooks first, then unregisters, and frees memory last.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/ComponentTypeNames.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace bv {

GameObject::GameObject(std::string name) : Object(std::move(name)) {}

GameObject* GameObject::Create(std::string name, Transform* parent) { return CreateWith(std::move(name), parent, false); }

GameObject* GameObject::CreateUI(std::string name, Transform* parent) { return CreateWith(std::move(name), parent, true); }

GameObject* GameObject::CreateWith(std::string name, Transform* parent, bool ui) {
    Engine* engine = Engine::current();
    if (!engine) throw std::logic_error("GameObject::Create needs a running engine");
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
    // Ownership moves into a child or root list below; the object itself stays put, so this
    // pointer remains good.
    GameObject* raw = owned.get();
    std::unique_ptr<Transform> t = ui ? std::make_unique<RectTransform>() : std::make_unique<Transform>();
    t->m_GameObject = raw;
    raw->m_Transform = t.get();
    raw->m_RectTransform = const_cast<RectTransform*>(t->asRectTransform());
    raw->m_Components.push_back(std::move(t));
    GameObject* parentObj = parent ? parent->gameObject() : nullptr;
    if (parentObj) {
        raw->attachTo(parentObj, std::move(owned), parentObj->m_Children.size());
    } else {
        Scene& scene = engine->scenes().activeScene();
        raw->m_Scene = &scene;
        scene.m_Roots.push_back(std::move(owned));
    }
    // Done after linking, so the new object takes on its parent's state: under an inactive parent
    // it is inactive too. A root counts as having an active parent.
    raw->refreshActive(parentObj ? parentObj->m_ActiveInHierarchy : true);
    return raw;
}

void GameObject::SetActive(bool active) {
    if (m_ActiveSelf == active || isDestroyed()) return;
    m_ActiveSelf = active;
    refreshActive(m_Parent ? m_Parent->m_ActiveInHierarchy : true);
}

void GameObject::refreshActive(bool parentActive) {
    // Hooks run only when the combined state changes. Switching on a child of an inactive parent
    // just records its flag; the child becomes active when the parent does.
    bool shouldBe = parentActive && m_ActiveSelf;
    if (shouldBe && !m_ActiveInHierarchy) {
        activateTree();
    } else if (!shouldBe && m_ActiveInHierarchy) {
        deactivateTree();
    }
}

GameObject::~GameObject() {
    // Descendants are freed from one flat list rather than by nested destructors, so a tree of
    // any depth is freed on a shallow stack (each freed object has no children left by then).
    std::vector<std::unique_ptr<GameObject>> doomed;
    m_Children.releaseAll(doomed);
    // The list grows while it is walked: if A holds B and B holds C, it starts as [B] and B's turn
    // appends C. Hence the index and the size read on each turn.
    for (size_t i = 0; i < doomed.size(); ++i) doomed[i]->m_Children.releaseAll(doomed);
}

// enter handles a child and returns whether to go below it; more decides whether a node's
// remaining children are still visited. If A holds B and C, and B holds D, the order is B, D, C.
template <class Enter, class More>
void GameObject::walkBelow(Enter&& enter, More&& more) {
    // Pre-order over the descendants with an explicit stack: the depth of a tree must not decide
    // the depth of ours. Frames hold weak refs, so an object a hook destroyed is simply skipped.
    struct Frame {
        ObjectRef ref;
        size_t next;
    };
    std::vector<Frame> stack{{ref(), 0}};
    while (!stack.empty()) {
        auto* node = static_cast<GameObject*>(Object::Resolve(stack.back().ref));
        size_t next = stack.back().next;
        if (!node || !more(*node) || next >= node->m_Children.size()) {
            stack.pop_back();
            continue;
        }
        ++stack.back().next;
        GameObject* child = node->m_Children.at(next);
        // Taken before enter runs, because enter may destroy the child. A frame whose reference no
        // longer resolves is popped on the next turn.
        ObjectRef childRef = child->ref();
        if (enter(*child)) stack.push_back({childRef, 0});
    }
}

void GameObject::activateSelf() {
    // Set before the hooks, so they see an active object; a hook that deactivates it clears the
    // flag and so ends the loop.
    m_ActiveInHierarchy = true;
    // Index loops: a hook may add components or children.
    for (size_t i = 0; i < m_Components.size() && m_ActiveInHierarchy; ++i) {
        Component* c = m_Components[i].get();
        if (!c->isBehaviour()) continue;
        auto* b = static_cast<Behaviour*>(c);
        if (!b->m_Awoken) b->doAwake();
        // Tested after awake, whose hook may have switched the behaviour or the object off.
        // m_Running prevents enabling twice.
        if (b->m_Enabled && !b->m_Running && m_ActiveInHierarchy && !b->isDestroyed()) b->doEnable();
    }
}

void GameObject::deactivateSelf() {
    // Cleared first, so disable hooks already see the object as inactive.
    m_ActiveInHierarchy = false;
    for (size_t i = 0; i < m_Components.size(); ++i) {
        Component* c = m_Components[i].get();
        if (c->isBehaviour()) {
            auto* b = static_cast<Behaviour*>(c);
            if (b->m_Running) b->doDisable();
        }
    }
    if (Engine* engine = Engine::current()) engine->notifyObjectDeactivated(this);
}

void GameObject::activateTree() {
    activateSelf();
    walkBelow(
        [](GameObject& child) {
            // A child switched off by its own flag keeps its whole subtree inactive. One that a
            // hook has already activated is not entered again.
            if (!child.m_ActiveSelf || child.m_ActiveInHierarchy) return false;
            child.activateSelf();
            return true;
        },
        [](GameObject& node) { return node.m_ActiveInHierarchy; });
}

void GameObject::deactivateTree() {
    deactivateSelf();
    walkBelow(
        [](GameObject& child) {
            // Nothing below an inactive object is active, so its subtree can be skipped.
            if (!child.m_ActiveInHierarchy) return false;
            child.deactivateSelf();
            return true;
        },
        [](GameObject&) { return true; });
}

void GameObject::runDestroyHooks() {
    auto hooks = [](GameObject& obj) {
        for (size_t i = 0; i < obj.m_Components.size(); ++i) {
            Component* c = obj.m_Components[i].get();
            if (c->isBehaviour()) static_cast<Behaviour*>(c)->doDestroyHooks();
        }
        return true;
    };
    hooks(*this);
    // There is no test for activity here, so the walk also reaches inactive objects.
    walkBelow(hooks, [](GameObject&) { return true; });
}

void GameObject::unregisterTree() {
    Engine* engine = Engine::current();
    std::vector<GameObject*> order;
    auto leave = [&](GameObject& obj) {
        // An object that was active has already been reported by deactivateSelf, so an extension
        // can hear of it twice.
        if (engine) engine->notifyObjectDeactivated(&obj);
        for (auto& c : obj.m_Components) {
            // Reported before unregistering, while references to the component still resolve.
            if (engine) engine->notifyComponentDestroyed(c.get());
            c->unregister();
        }
        // Parents precede their descendants here, so a list of A, B, D, C is unregistered as C, D,
        // B, A.
        order.push_back(&obj);
        return true;
    };
    leave(*this);
    walkBelow(leave, [](GameObject&) { return true; });
    // Objects last, descendants before their ancestors, as the frames above still resolve them.
    for (size_t i = order.size(); i-- > 0;) order[i]->unregister();
}

void GameObject::destroyNow() {
    // A hook may ask to destroy this object again; the flag makes the nested call return at once.
    if (m_BeingDestroyed) return;
    m_BeingDestroyed = true;
    // Life-cycle order: every OnDisable of the tree (pre-order), then every OnDestroy.
    if (m_ActiveInHierarchy) deactivateTree();
    runDestroyHooks();
    unregisterTree();
    std::unique_ptr<GameObject> self = detachFromParent();
    // Frees this object, and its destructor frees the descendants, so no member may be touched
    // afterwards.
    self.reset();
}

void GameObject::attachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->m_GameObject = this;
    m_ComponentTypeBits |= raw->typeBits();
    m_Components.push_back(std::move(component));
    // On an inactive object, awake is left to activateSelf, which runs it when the object first
    // becomes active.
    if (!raw->isBehaviour() || !m_ActiveInHierarchy) return;
    auto* b = static_cast<Behaviour*>(raw);
    b->doAwake();
    if (b->m_Enabled && !b->m_Running && m_ActiveInHierarchy && !b->isDestroyed()) b->doEnable();
}

void GameObject::removeComponent(Component* component) {
    auto it = std::find_if(m_Components.begin(), m_Components.end(),
                           [&](const std::unique_ptr<Component>& c) { return c.get() == component; });
    if (it == m_Components.end()) return;
    m_Components.erase(it);
    // Rebuilt from the remaining components, because another one may share a bit with the one
    // removed.
    m_ComponentTypeBits = 0;
    for (auto& c : m_Components) m_ComponentTypeBits |= c->typeBits();
}

// The first component of exactly that type, else the first whose type derives from it by the
// names in ComponentTypeNames ("Renderer" finds a MeshRenderer).
Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
    for (auto& c : m_Components)
        if (c->typeName() == typeName) return c.get();
    // Exact names above stay a plain scan; only a miss on a base's name walks the chains.
    if (!ComponentTypeNames::IsBase(typeName)) return nullptr;
    for (auto& c : m_Components)
        if (ComponentTypeNames::IsA(c->typeName(), typeName)) return c.get();
    return nullptr;
}

std::unique_ptr<GameObject> GameObject::detachFromParent() {
    ChildList* list = nullptr;
    // The parent is checked first because a child carries a scene pointer too, yet only roots are
    // in the scene's list.
    if (m_Parent) {
        list = &m_Parent->m_Children;
    } else if (m_Scene) {
        list = &m_Scene->m_Roots;
    }
    std::unique_ptr<GameObject> self = list ? list->remove(this) : nullptr;
    m_Parent = nullptr;
    return self;
}

void GameObject::attachTo(GameObject* parent, std::unique_ptr<GameObject> self, size_t index) {
    if (index >= parent->m_Children.size()) {
        parent->m_Children.push_back(std::move(self));
    } else {
        parent->m_Children.insert(index, std::move(self));
    }
    m_Parent = parent;
    // Each object caches its scene, so the whole subtree has to be updated along with this one.
    setSceneRecursive(parent->m_Scene);
}

void GameObject::setSceneRecursive(Scene* scene) {
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* obj = stack.back();
        stack.pop_back();
        obj->m_Scene = scene;
        for (size_t i = 0; i < obj->m_Children.size(); ++i) stack.push_back(obj->m_Children.at(i));
    }
}

namespace {

// Pre-order over active objects only, with an explicit stack.
GameObject* FindActiveByName(GameObject* root, std::string_view name, bool rootsOnly) {
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* obj = stack.back();
        stack.pop_back();
        if (!obj->activeInHierarchy()) continue;
        if (obj->name() == name) return obj;
        if (rootsOnly) continue;
        // Pushed last to first, so the first child is popped first and matches are found in
        // hierarchy order.
        for (size_t i = obj->childCount(); i-- > 0;) stack.push_back(obj->child(i));
    }
    return nullptr;
}

}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
    Engine* engine = Engine::current();
    if (!engine || nameOrPath.empty()) return nullptr;
    bool rooted = nameOrPath.front() == '/';
    if (rooted) nameOrPath.remove_prefix(1);
    // "/A/B/C" splits into "A" and "B/C", and the leading slash limits "A" to root objects.
    // Without it, "A" may sit at any depth.
    std::string_view first = nameOrPath.substr(0, nameOrPath.find('/'));
    std::string_view rest = first.size() < nameOrPath.size() ? nameOrPath.substr(first.size() + 1) : std::string_view{};
    SceneManager& scenes = engine->scenes();
    std::vector<Scene*> all;
    for (size_t i = 0; i < scenes.sceneCount(); ++i) all.push_back(scenes.GetSceneAt(i));
    all.push_back(&scenes.dontDestroyOnLoadScene());
    for (Scene* scene : all) {
        for (GameObject* root : scene->GetRootGameObjects()) {
            // Only the first match under each root is tried; if the rest of the path is not found
            // below it, the search moves on to the next root.
            GameObject* start = FindActiveByName(root, first, rooted);
            if (!start) continue;
            if (rest.empty()) return start;
            Transform* t = start->transform()->Find(rest);
            // The remaining path may end at an inactive object, which does not count as found.
            if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
        }
    }
    return nullptr;
}

}  // namespace bv
