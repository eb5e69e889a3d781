#pragma once
// Template types of the scene's 3-D pieces: BoxCollider, SphereCollider, and the MeshFilter and
// MeshRenderer that draw a mesh asset.
namespace bv {

class ComponentRegistry;

void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace bv
