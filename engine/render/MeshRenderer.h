#pragma once
// Draws the mesh of the object's mesh filter with the first material (the unlit mesh shader when
// there is none). After static batching one member of each batch draws the merged mesh for all.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace bv {

class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
    std::string_view typeName() const override { return "MeshRenderer"; }

    void Render(RenderSink& sink, const Camera& camera) override;

    // Static batching: this renderer draws `mesh` (already in world space) instead of its own, or
    // (with a null mesh and batched = true) draws nothing because another member draws it.
    void setStaticBatch(std::shared_ptr<Mesh> mesh, bool batched);
    bool isPartOfStaticBatch() const { return m_Batched; }
    const std::shared_ptr<Mesh>& staticBatchMesh() const { return m_BatchMesh; }

private:
    void fill(const Mesh& mesh);

    std::shared_ptr<Mesh> m_BatchMesh;
    bool m_Batched = false;
    // The vertices last handed out, refilled when the mesh changes.
    std::vector<DrawVertex> m_Vertices;
    const Mesh* m_FilledFrom = nullptr;
    uint64_t m_FilledVersion = ~uint64_t(0);
};

}  // namespace bv
