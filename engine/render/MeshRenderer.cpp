/*
 * Turns a mesh into draw vertices and passes them to the sink as one request per Render call. The
 * mesh comes from the static batch or else from the mesh filter. The filled vertices are kept
 * between calls and rebuilt only when the mesh's address or version differs from the last fill.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"

namespace bv {

void MeshRenderer::setStaticBatch(std::shared_ptr<Mesh> mesh, bool batched) {
    m_BatchMesh = std::move(mesh);
    m_Batched = batched;
    // Makes the next fill copy again, even if the new mesh has the address and version of the last
    // one.
    m_FilledFrom = nullptr;
}

void MeshRenderer::fill(const Mesh& mesh) {
    if (m_FilledFrom == &mesh && m_FilledVersion == mesh.version()) return;
    const auto& pos = mesh.vertices();
    const auto& uv = mesh.uv();
    const auto& colors = mesh.colors32();
    m_Vertices.resize(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
        DrawVertex& v = m_Vertices[i];
        v.position = pos[i];
        // Colours may be fewer than positions: with 4 positions and 2 colours, vertices 2 and 3
        // become white.
        v.color = i < colors.size() ? colors[i] : Color32{255, 255, 255, 255};
        v.uv0 = i < uv.size() ? uv[i] : Vector2{};
        v.uv1 = {};
    }
    m_FilledFrom = &mesh;
    m_FilledVersion = mesh.version();
}

void MeshRenderer::Render(RenderSink& sink, const Camera&) {
    const Mesh* mesh = nullptr;
    Matrix4x4 model;
    if (m_Batched) {
        if (!m_BatchMesh) return;  // another member draws the batch
        mesh = m_BatchMesh.get();
    } else {
        auto* filter = gameObject()->GetComponent<MeshFilter>();
        if (!filter || !filter->sharedMesh()) return;
        mesh = filter->sharedMesh().get();
        model = transform()->localToWorldMatrix();
    }
    if (mesh->triangles().empty()) return;
    fill(*mesh);
    DrawRequest request;
    // The request only views m_Vertices and the mesh's indices, so the next refill overwrites what
    // it points to.
    request.vertices = m_Vertices;
    request.indices = mesh->triangles();
    request.model = model;
    request.material = material().get();
    request.shader = DefaultShader::UnlitMesh;
    sink.Draw(request);
}

}  // namespace bv
