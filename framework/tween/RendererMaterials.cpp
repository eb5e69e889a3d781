/*
 * Swaps a renderer's shared materials for clones and hands those back, writing to the renderer
 * only when something was cloned.
 */
#include "framework/tween/RendererMaterials.h"

namespace bv::fw {

std::vector<std::shared_ptr<Material>> OwnMaterials(Renderer& renderer) {
    std::vector<std::shared_ptr<Object>> list = renderer.materials();
    std::vector<std::shared_ptr<Material>> own;
    bool replaced = false;
    for (auto& entry : list) {
        auto m = std::dynamic_pointer_cast<Material>(entry);
        if (!m) continue;
        if (!m->isInstance()) {
            m = m->Clone();
            // The slot must be filled before m is moved away below. With [shared A, other object,
            // own B] the renderer gets [A copy, other object, B] and the result is [A copy, B].
            entry = m;
            replaced = true;
        }
        own.push_back(std::move(m));
    }
    if (replaced) renderer.setMaterials(std::move(list));
    return own;
}

std::shared_ptr<Material> OwnMaterial(Renderer& renderer) {
    auto m = std::dynamic_pointer_cast<Material>(renderer.material());
    if (!m) return nullptr;
    if (!m->isInstance()) {
        m = m->Clone();
        renderer.setMaterial(m);
    }
    return m;
}

}  // namespace bv::fw
