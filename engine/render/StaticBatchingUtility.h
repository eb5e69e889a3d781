#pragma once
// Merges static meshes into one mesh per material so each group costs one draw. The merged mesh
// is in world space, taken at the time of the merge; the members must not move afterwards.
#include <span>

namespace bv {

class GameObject;

struct StaticBatchingUtility {
    // Merges the mesh renderers of `objects` (each object's own renderer, not its children's)
    // that have a readable mesh. Returns the number of batches made; objects already batched,
    // without a mesh, or with an unreadable one are skipped (the unreadable ones are logged).
    static int Combine(std::span<GameObject* const> objects, GameObject* staticBatchRoot);
    // Every mesh renderer under root (root included).
    static int Combine(GameObject* root);
};

}  // namespace bv
