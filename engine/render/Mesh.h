#pragma once
// A triangle mesh asset: positions with optional colours, normals and texture coordinates, and
// one index list. Readable meshes keep their arrays for scripts and for static batching.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace bv {

class Mesh : public Object {
public:
    explicit Mesh(std::string name = {}) : Object(std::move(name)) {}
    static std::shared_ptr<Mesh> Create(std::string name = {}) { return std::make_shared<Mesh>(std::move(name)); }
    std::string_view typeName() const override { return "Mesh"; }

    const std::vector<Vector3>& vertices() const { return m_Vertices; }
    void setVertices(std::vector<Vector3> v) { m_Vertices = std::move(v); ++m_Version; }
    const std::vector<Vector3>& normals() const { return m_Normals; }
    void setNormals(std::vector<Vector3> v) { m_Normals = std::move(v); ++m_Version; }
    const std::vector<Vector2>& uv() const { return m_Uv; }
    void setUv(std::vector<Vector2> v) { m_Uv = std::move(v); ++m_Version; }
    const std::vector<Color32>& colors32() const { return m_Colors; }
    void setColors32(std::vector<Color32> v) { m_Colors = std::move(v); ++m_Version; }
    const std::vector<uint32_t>& triangles() const { return m_Triangles; }
    // Indices at or past the vertex count are refused (logged), the old list is kept.
    bool setTriangles(std::vector<uint32_t> indices);

    int vertexCount() const { return int(m_Vertices.size()); }
    bool isReadable() const { return m_Readable; }
    void setReadable(bool v) { m_Readable = v; }
    // Bumped on every change so cached device buffers know when to refill.
    uint64_t version() const { return m_Version; }

    // Axis-aligned bounds of the vertices (zero size for an empty mesh).
    void GetBounds(Vector3& min, Vector3& max) const;

    // A unit quad in the XY plane centred on the origin, facing -Z (towards a default camera).
    static std::shared_ptr<Mesh> Quad(std::string name = "Quad");

private:
    std::vector<Vector3> m_Vertices;
    std::vector<Vector3> m_Normals;
    std::vector<Vector2> m_Uv;
    std::vector<Color32> m_Colors;
    std::vector<uint32_t> m_Triangles;
    bool m_Readable = true;
    uint64_t m_Version = 0;
};

}  // namespace bv
