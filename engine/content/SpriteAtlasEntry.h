#pragma once
// The entry bytes of a "SpriteAtlas" asset: a JSON header, one NUL byte, then the page PNGs one
// after another. Sprites of one page share its texture, so an atlas draws from few textures.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/SpriteAtlas.h"

namespace bv {

// What one atlas may decode to, checked from the page headers before any page is decoded: each
// page at most kMaxAtlasPageSide per side, all pages together at most kMaxAtlasPixels (four full
// pages, 256 MiB of RGBA8).
inline constexpr int kMaxAtlasPageSide = 4096;
inline constexpr int64_t kMaxAtlasPixels = int64_t(4) * kMaxAtlasPageSide * kMaxAtlasPageSide;

// header: {"sprites": [{"name", "page", "rect": [x, y, w, h], "pivot"?, "pixelsPerUnit"?, "border"?}]};
// the "pages" field (byte size of each PNG) is written here from pages.
std::vector<uint8_t> EncodeSpriteAtlasEntry(nlohmann::json header, const std::vector<std::vector<uint8_t>>& pages);

// Throws std::runtime_error naming the asset for a damaged header, page or sprite.
std::shared_ptr<SpriteAtlas> LoadSpriteAtlasEntry(const std::string& name, std::span<const uint8_t> bytes);

}  // namespace bv
