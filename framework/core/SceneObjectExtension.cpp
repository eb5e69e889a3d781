/*
 * Finds and changes scene objects by walking a transform tree depth first. The name search runs on
 * FindRecursively, which stops at the first hit; the layer and order setters run on DoRecursively,
 * which visits the whole subtree.
 */
#include "framework/core/SceneObjectExtension.h"

#include "engine/render/Renderer.h"

namespace bv::fw {

// A non-null return from find ends the walk. For A with children B and C, where B holds D, the
// order is A, B, D, C, so a match in D wins over one in C.
GameObject* SceneObjectExtension::FindRecursively(Transform* t, const std::function<GameObject*(Transform*)>& find) {
    if (!t) return nullptr;
    if (GameObject* hit = find(t)) return hit;
    for (int i = 0; i < t->childCount(); ++i)
        if (GameObject* hit = FindRecursively(t->GetChild(i), find)) return hit;
    return nullptr;
}

GameObject* SceneObjectExtension::GetSceneObjectByName(GameObject* obj, std::string_view name) {
    if (IsNull(obj) || name.empty()) return nullptr;
    return FindRecursively(obj->transform(), [&](Transform* t) {
        return t->gameObject()->name() == name ? t->gameObject() : nullptr;
    });
}

void SceneObjectExtension::SetLayerRecursively(GameObject* obj, int layer) {
    if (IsNull(obj)) return;
    DoRecursively<int>(obj->transform(), [](Transform* t, int l) { t->gameObject()->setLayer(l); }, layer);
}

void SceneObjectExtension::SetOrder(GameObject* obj, int order) {
    if (IsNull(obj)) return;
    DoRecursively<int>(obj->transform(), [](Transform* t, int o) {
        // A component that is both a SortingOrderTarget and a Renderer is set once, through the
        // first interface.
        for (auto& c : t->gameObject()->components())
            if (auto* target = dynamic_cast<SortingOrderTarget*>(c.get())) target->setSortingOrder(o);
            else if (auto* renderer = dynamic_cast<Renderer*>(c.get())) renderer->setSortingOrder(o);
    }, order);
}

}  // namespace bv::fw
