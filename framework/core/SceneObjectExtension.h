#pragma once
// Pre-order searches and walks over scene objects (the object first, then each child's subtree).
#include <functional>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace bv::fw {

struct SceneObjectExtension {
    static GameObject* GetSceneObjectByName(GameObject* obj, std::string_view name);
    static void SetLayerRecursively(GameObject* obj, int layer);
    // Sets the sorting order of every renderer in the tree and of every other component that has
    // one (inactive included).
    static void SetOrder(GameObject* obj, int order);
    template <class Arg>
    static void DoRecursively(Transform* t, const std::function<void(Transform*, Arg)>& action, Arg arg) {
        if (!t) return;
        action(t, arg);
        for (int i = 0; i < t->childCount(); ++i) DoRecursively(t->GetChild(i), action, arg);
    }
    static GameObject* FindRecursively(Transform* t, const std::function<GameObject*(Transform*)>& find);
};

// Components with a sorting order (renderers) implement this so SetOrder can reach them.
class SortingOrderTarget {
public:
    virtual ~SortingOrderTarget() = default;
    virtual void setSortingOrder(int order) = 0;
};

}  // namespace bv::fw
