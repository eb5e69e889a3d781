#pragma once
// A renderer's own materials. Material assets are shared by every renderer drawn with them, so
// before a tween changes one it is replaced on that renderer by a copy the renderer owns alone;
// later calls find the copy and keep it.
#include <memory>
#include <vector>

#include "engine/content/Material.h"
#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace bv::fw {

// The renderer's materials, each its own copy; entries that are not materials are skipped.
std::vector<std::shared_ptr<Material>> OwnMaterials(Renderer& renderer);
// The first of them, or null when the renderer has no material.
std::shared_ptr<Material> OwnMaterial(Renderer& renderer);

inline Color ToColor(const MaterialColor& c) { return {c[0], c[1], c[2], c[3]}; }
inline MaterialColor ToMaterialColor(const Color& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace bv::fw
