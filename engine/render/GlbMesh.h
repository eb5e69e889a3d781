#pragma once
// Meshes from glTF 2.0 binary files (.glb), the format modelling tools export. Every triangle
// primitive of the default scene's nodes is merged into one mesh, placed by its node's transform;
// positions, normals, the first texture coordinates and colours are read. glTF's right-handed
// axes become the engine's left-handed ones by mirroring z (and turning the winding).
// The file must be self-contained: buffers and images outside it are refused, so a model can
// never make the loader read another file.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/render/Mesh.h"

namespace bv {

// Null with the reason in *error for bytes that are not a usable .glb mesh.
std::shared_ptr<Mesh> LoadGlbMesh(std::span<const uint8_t> bytes, const std::string& name, std::string* error);

}  // namespace bv
