#pragma once
// Holds the mesh a mesh renderer on the same object draws.
#include <memory>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace bv {

class MeshFilter : public Component {
public:
    MeshFilter() = default;
    std::string_view typeName() const override { return "MeshFilter"; }

    const std::shared_ptr<Mesh>& sharedMesh() const { return m_Mesh; }
    void setSharedMesh(std::shared_ptr<Mesh> mesh) { m_Mesh = std::move(mesh); }

private:
    std::shared_ptr<Mesh> m_Mesh;
};

}  // namespace bv
