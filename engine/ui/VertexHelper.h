#pragma once
// The mesh builder a graphic fills when it rebuilds and mesh effects then rewrite: indexed
// vertices, or the same mesh read and written as a triangle stream (three vertices a triangle).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/ui/UIVertex.h"

namespace bv {

class VertexHelper {
public:
    int currentVertCount() const { return int(m_Vertices.size()); }
    int currentIndexCount() const { return int(m_Indices.size()); }

    void Clear() {
        m_Vertices.clear();
        m_Indices.clear();
    }
    // Out-of-range indices read a default vertex and are not written.
    void PopulateUIVertex(UIVertex& vertex, int i) const;
    void SetUIVertex(const UIVertex& vertex, int i);

    void AddVert(Vector3 position, Color32 color, Vector2 uv0);
    void AddVert(const UIVertex& v) { m_Vertices.push_back(v); }
    // Triangles naming a vertex that does not exist (yet) are dropped when the mesh is filled.
    void AddTriangle(int a, int b, int c);
    // Corners in order; two triangles (0, 1, 2) and (2, 3, 0).
    void AddUIVertexQuad(std::span<const UIVertex> quad);
    // Replaces the mesh with a stream (three vertices per triangle, shared nothing).
    void AddUIVertexTriangleStream(std::span<const UIVertex> stream);
    // The mesh as a triangle stream (vertices repeated per triangle).
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;

    const std::vector<UIVertex>& vertices() const { return m_Vertices; }
    // Only the triangles whose three indices name existing vertices.
    std::vector<uint32_t> validIndices() const;
    const std::vector<uint32_t>& indices() const { return m_Indices; }

private:
    std::vector<UIVertex> m_Vertices;
    std::vector<uint32_t> m_Indices;
};

}  // namespace bv
