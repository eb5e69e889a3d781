/*
 * Start launches a task that waits and then calls Combine, which logs the triangle indices of each
 * child's mesh and hands the children to StaticBatchingUtility. Combine can also be called
 * directly, without the wait.
 */
#include "framework/effects/graphics/AutoStaticBatching.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/StaticBatchingUtility.h"
#include "engine/task/Task.h"
#include "framework/core/Debugger.h"

namespace bv::fw {

namespace {

Task AfterFiveSeconds(AutoStaticBatching* self) {
    co_await WaitSeconds{5.0f};
    self->Combine();
}

}  // namespace

void AutoStaticBatching::Start() { StartTask(this, AfterFiveSeconds(this)); }

int AutoStaticBatching::Combine() {
    GameObject* obj = gameObject();
    // Must come before the merge, since children[0] needs at least one child.
    if (obj->childCount() == 0) return 0;
    std::vector<GameObject*> children;
    // The children are gathered into a list of their own first; grandchildren are not included.
    for (size_t i = 0; i < obj->childCount(); ++i) children.push_back(obj->child(i));
    Debugger::LogError("AutoStaticBatching childCount=" + std::to_string(children.size()));
    for (GameObject* child : children) {
        auto* filter = child->GetComponent<MeshFilter>();
        // A child without a mesh is named and left out rather than stopping the whole merge.
        if (!filter || !filter->sharedMesh()) {
            Debugger::LogError("AutoStaticBatching: '" + child->name() + "' has no mesh; it is not batched");
            continue;
        }
        std::string list;
        // The comma goes before each index but the first, giving "0,1,2".
        for (uint32_t i : filter->sharedMesh()->triangles()) list += (list.empty() ? "" : ",") + std::to_string(i);
        Debugger::LogError("mesh.access=" + list);
    }
    return StaticBatchingUtility::Combine(children, children[0]);
}

}  // namespace bv::fw
