#pragma once
// Tween packs (".asset" files of type "TweenPack", and ".tween") are read with the player's own
// reader at build time, so a pack the player would refuse stops the build with the file, the
// JSON path and the reason.
#include <string>

#include <nlohmann/json.hpp>

namespace bv::pack {

bool IsMotionAssetExtension(const std::string& ext);
// Throws ToolError "<file>: <path>: <reason>" for content the loaders refuse.
void CheckMotionAsset(const std::string& type, const nlohmann::json& doc, const std::string& file);

}  // namespace bv::pack
