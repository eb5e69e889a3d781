/*
 * Bakes the meshes of eligible objects into world space and joins them into one mesh per material.
 * A first pass filters the objects and groups their renderers; a second builds each merged mesh
 * and gives it to the group's first renderer, while the others are marked as batched with a null
 * mesh. The overload that takes a root only gathers objects from its hierarchy and passes them on.
 */
#include "engine/render/StaticBatchingUtility.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace bv {

int StaticBatchingUtility::Combine(std::span<GameObject* const> objects, GameObject* staticBatchRoot) {
    // Groups keep the order of first appearance so the merged draw order is stable.
    std::vector<std::pair<const Object*, std::vector<MeshRenderer*>>> groups;
    for (GameObject* obj : objects) {
        if (!obj) continue;
        auto* renderer = obj->GetComponent<MeshRenderer>();
        auto* filter = obj->GetComponent<MeshFilter>();
        if (!renderer || !filter || !filter->sharedMesh() || renderer->isPartOfStaticBatch()) continue;
        if (!filter->sharedMesh()->isReadable()) {
            Log::Error("StaticBatching: mesh '" + filter->sharedMesh()->name() + "' of '" + obj->name() +
                       "' is not readable; it is left unbatched");
            continue;
        }
        // Grouping compares material addresses, so two separate materials with equal settings make
        // two batches. Renderers without a material share the null key.
        const Object* key = renderer->material().get();
        auto it = std::find_if(groups.begin(), groups.end(), [&](auto& g) { return g.first == key; });
        if (it == groups.end()) {
            groups.push_back({key, {}});
            it = groups.end() - 1;
        }
        it->second.push_back(renderer);
    }
    int made = 0;
    for (auto& [key, members] : groups) {
        std::vector<Vector3> pos;
        std::vector<Vector2> uv;
        std::vector<Color32> colors;
        std::vector<uint32_t> indices;
        for (MeshRenderer* r : members) {
            const Mesh& m = *r->gameObject()->GetComponent<MeshFilter>()->sharedMesh();
            Matrix4x4 world = r->transform()->localToWorldMatrix();
            // Each mesh counts its indices from zero, so they are shifted by the vertices already
            // merged: after a 4-vertex quad, index 2 of the next mesh becomes 6.
            uint32_t base = uint32_t(pos.size());
            for (size_t i = 0; i < m.vertices().size(); ++i) {
                pos.push_back(world.MultiplyPoint3x4(m.vertices()[i]));
                // Missing UVs become zero and missing colours white, which keeps both arrays as
                // long as the positions.
                uv.push_back(i < m.uv().size() ? m.uv()[i] : Vector2{});
                colors.push_back(i < m.colors32().size() ? m.colors32()[i] : Color32{255, 255, 255, 255});
            }
            for (uint32_t i : m.triangles()) indices.push_back(base + i);
        }
        // The root only supplies a name here; the vertices are not made relative to it.
        std::string rootName = staticBatchRoot ? staticBatchRoot->name() : std::string("scene");
        auto merged = Mesh::Create("Combined Mesh (root: " + rootName + ")");
        merged->setVertices(std::move(pos));
        merged->setUv(std::move(uv));
        merged->setColors32(std::move(colors));
        merged->setTriangles(std::move(indices));
        // A group of one goes through the same steps and counts as a batch.
        members[0]->setStaticBatch(merged, true);
        for (size_t i = 1; i < members.size(); ++i) members[i]->setStaticBatch(nullptr, true);
        ++made;
    }
    return made;
}

int StaticBatchingUtility::Combine(GameObject* root) {
    if (!root) return 0;
    std::vector<GameObject*> objects;
    for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>(true)) objects.push_back(r->gameObject());
    return Combine(objects, root);
}

}  // namespace bv
