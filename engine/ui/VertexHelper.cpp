/*
 * Stores vertices and triangle indices separately and converts between that form and a flat
 * triangle stream. Triangles may be added before their vertices, so upper bounds are checked only
 * on the way out, in validIndices, which GetUIVertexStream relies on to index m_Vertices directly.
 */
#include "engine/ui/VertexHelper.h"

namespace bv {

void VertexHelper::PopulateUIVertex(UIVertex& vertex, int i) const {
    vertex = i >= 0 && i < currentVertCount() ? m_Vertices[size_t(i)] : UIVertex{};
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int i) {
    if (i >= 0 && i < currentVertCount()) m_Vertices[size_t(i)] = vertex;
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0) {
    UIVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    m_Vertices.push_back(v);
}

void VertexHelper::AddTriangle(int a, int b, int c) {
    // A negative index would turn into a huge unsigned value in the cast, so the whole triangle is
    // refused here.
    if (a < 0 || b < 0 || c < 0) return;
    m_Indices.push_back(uint32_t(a));
    m_Indices.push_back(uint32_t(b));
    m_Indices.push_back(uint32_t(c));
}

void VertexHelper::AddUIVertexQuad(std::span<const UIVertex> quad) {
    if (quad.size() < 4) return;
    int start = currentVertCount();
    for (size_t i = 0; i < 4; ++i) m_Vertices.push_back(quad[i]);
    // With four vertices already stored, start is 4 and the triangles are 4, 5, 6 and 6, 7, 4.
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexTriangleStream(std::span<const UIVertex> stream) {
    Clear();
    m_Vertices.assign(stream.begin(), stream.end());
    // Seven vertices give two triangles; the seventh stays stored but no index names it.
    for (size_t i = 0; i + 2 < stream.size(); i += 3) AddTriangle(int(i), int(i + 1), int(i + 2));
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    for (uint32_t i : validIndices()) stream.push_back(m_Vertices[i]);
}

std::vector<uint32_t> VertexHelper::validIndices() const {
    std::vector<uint32_t> out;
    out.reserve(m_Indices.size());
    const uint32_t n = uint32_t(m_Vertices.size());
    for (size_t t = 0; t + 2 < m_Indices.size(); t += 3)
        if (m_Indices[t] < n && m_Indices[t + 1] < n && m_Indices[t + 2] < n)
            out.insert(out.end(), {m_Indices[t], m_Indices[t + 1], m_Indices[t + 2]});
    return out;
}

}  // namespace bv
