#pragma once
// Packs the PNGs a NAME.spriteatlas file lists into page textures at build time, so the game
// loads one asset per atlas instead of a package of loose images.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace bv::pack {

// source: the .spriteatlas JSON ({"sprites": [paths] or "folder": path, "padding": n, "maxSize": n});
// paths are relative to gameDir. Returns the SpriteAtlas entry bytes. Throws ToolError for a bad
// file, a missing or unreadable PNG, or a PNG that does not fit a page of maxSize.
std::vector<uint8_t> BuildSpriteAtlas(const std::vector<uint8_t>& source, const std::filesystem::path& file,
                                      const std::filesystem::path& gameDir);

}  // namespace bv::pack
