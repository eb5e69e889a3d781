/*
 * Checks index lists before a mesh takes them, measures bounds and builds a ready-made quad.
 * Indices are compared with the vertices present at the time of the call, so vertices have to be
 * set before triangles.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace bv {

bool Mesh::setTriangles(std::vector<uint32_t> indices) {
    if (indices.size() % 3 != 0) {
        Log::Error("Mesh '" + name() + "': the index count " + std::to_string(indices.size()) +
                   " is not a multiple of 3");
        return false;
    }
    // The whole list is checked before anything is stored, so a refusal leaves the version
    // untouched too. An empty list passes and clears the triangles.
    for (uint32_t i : indices)
        if (i >= m_Vertices.size()) {
            Log::Error("Mesh '" + name() + "': index " + std::to_string(i) + " is out of bounds (" +
                       std::to_string(m_Vertices.size()) + " vertices)");
            return false;
        }
    m_Triangles = std::move(indices);
    ++m_Version;
    return true;
}

void Mesh::GetBounds(Vector3& min, Vector3& max) const {
    if (m_Vertices.empty()) {
        min = max = {};
        return;
    }
    // Starting from a real vertex keeps the origin out of the result: a lone vertex at (5, 5, 5)
    // gives min = max = (5, 5, 5).
    min = max = m_Vertices[0];
    for (const Vector3& v : m_Vertices) {
        min = {std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z)};
        max = {std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z)};
    }
}

std::shared_ptr<Mesh> Mesh::Quad(std::string name) {
    auto mesh = Create(std::move(name));
    mesh->setVertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
    mesh->setUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->setNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    mesh->setTriangles({0, 1, 2, 2, 3, 0});
    return mesh;
}

}  // namespace bv
