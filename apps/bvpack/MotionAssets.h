#pragma once
// Tween packs (".asset" files of type "TweenPack", and ".tween") and animation clips (".anim")
// are read with the player's own readers at build time, so content the player would refuse stops
// the build with the file, the JSON path and the reason.
#include <string>

#include <nlohmann/json.hpp>

#include "apps/bvpack/GameTree.h"

namespace bv::pack {

bool IsMotionAssetExtension(const std::string& ext);
// Gives ".anim" files their type; throws ToolError "<file>: <path>: <reason>" for content the
// loaders refuse.
void CheckMotionAsset(SourceAsset& asset, const std::string& ext, const nlohmann::json& doc);

}  // namespace bv::pack
