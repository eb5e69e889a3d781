/*
 * Gives content tests a registrable behaviour and sprite data built in memory, with no files on
 * disk. Registration hands the registry two functions: one fills a Badge from a field reader, the
 * other copies the template fields from one Badge to another. The sprite helpers form a chain in
 * which a solid texture becomes PNG bytes and those bytes become a sprite entry; a finished byte
 * vector can then be served as a stream.
 */
#pragma once
// A behaviour with one field of each kind a template can set, registered as "Badge", plus a
// package with a sprite for asset references.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/AssetBundleService.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/PackageWriter.h"
#include "engine/core/Behaviour.h"
#include "engine/io/MemoryStream.h"
#include "engine/render/Sprite.h"

namespace bv::test {

class Badge : public Behaviour {
public:
    std::string_view typeName() const override { return "Badge"; }
    void Awake() override { speedAtAwake = speed; }

    float speed = 1.0f;
    int count = 0;
    std::string label;
    Color tint{1, 1, 1, 1};
    std::shared_ptr<Sprite> icon;
    std::vector<std::shared_ptr<Sprite>> frames;
    // Stays at -1 until Awake copies speed into it, so a test can tell whether fields were set
    // before or after Awake ran.
    float speedAtAwake = -1.0f;
};

inline void RegisterBadge(ComponentRegistry& registry) {
    registry.Register<Badge>(
        "Badge",
        [](Badge& b, FieldReader& f) {
            b.speed = f.getFloat("speed", b.speed);
            b.count = f.getInt("count", b.count);
            b.label = f.getString("label", b.label);
            b.tint = f.getColor("tint", b.tint);
            b.icon = f.getAsset<Sprite>("icon");
            b.frames = f.getAssets<Sprite>("frames");
        },
        [](Badge& d, const Badge& s) {
            // A new template field has to be added both here and in the reader above. speedAtAwake
            // is left out, so the target keeps its own record; icon and frames copy shared
            // pointers, so both badges refer to the same sprites.
            d.speed = s.speed;
            d.count = s.count;
            d.label = s.label;
            d.tint = s.tint;
            d.icon = s.icon;
            d.frames = s.frames;
        });
}

// The default registry knows Badge from the first call on (packages read through it).
inline void EnsureBadgeRegistered() {
    if (!ComponentRegistry::Default().IsRegistered("Badge")) RegisterBadge(ComponentRegistry::Default());
}

inline std::string SolidPng(int w, int h, Color32 c) {
    auto t = Texture2D::Create(w, h);
    t->Clear(c);
    auto png = t->EncodeToPNG();
    return {png.begin(), png.end()};
}

inline std::string SpriteEntry(int w, int h, const nlohmann::json& meta = nlohmann::json::object()) {
    std::string png = SolidPng(w, h, {255, 0, 0, 255});
    // The span only points into png, which therefore has to stay alive until the call returns.
    auto bytes = EncodeSpriteEntry(meta, std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
    return {bytes.begin(), bytes.end()};
}

inline std::shared_ptr<Stream> StreamOf(std::vector<uint8_t> bytes) {
    return std::make_shared<MemoryStream>(std::move(bytes), false);
}

}  // namespace bv::test
