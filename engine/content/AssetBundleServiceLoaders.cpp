// The asset types that need engine/render or the component registry: textures, sprites, object
// templates and scenes.
#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/content/AssetBundleService.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/SceneAsset.h"
#include "engine/content/SpriteAtlasEntry.h"
#include "engine/render/GlbMesh.h"

namespace bv {

namespace {

// The fallback covers an absent field and nothing else: a present one must be an array of exactly
// count numbers, so a pivot of [0.5] throws instead of being filled up.
std::vector<float> Floats(const nlohmann::json& meta, const char* field, size_t count, std::vector<float> fallback) {
    if (!meta.contains(field)) return fallback;
    const auto& v = meta[field];
    if (!v.is_array() || v.size() != count) throw std::runtime_error(std::string("sprite ") + field + " needs " + std::to_string(count) + " numbers");
    std::vector<float> out;
    for (const auto& n : v) {
        if (!n.is_number()) throw std::runtime_error(std::string("sprite ") + field + " needs numbers");
        out.push_back(n.get<float>());
    }
    return out;
}

// Wrap modes from an entry's metadata; a name this engine does not know is an error, not Clamp.
void ApplyWrapModes(const std::string& name, const nlohmann::json& meta, Texture2D& texture) {
    // An empty result means the key is absent and the texture's setting is left alone; a value of
    // the wrong type throws just as an unknown name does.
    auto mode = [&](const char* key) -> std::optional<TextureWrapMode> {
        if (!meta.contains(key)) return std::nullopt;
        const auto& v = meta[key];
        auto parsed = v.is_string() ? ParseTextureWrapMode(v.get<std::string>()) : std::nullopt;
        if (!parsed) throw std::runtime_error(name + ": " + key + " " + v.dump() + " is not Repeat, Clamp or Mirror");
        return parsed;
    };
    // The general mode is applied before the per-axis ones so that those win: with wrapMode Repeat
    // and wrapModeV Clamp, V ends as Clamp.
    if (auto m = mode("wrapMode")) texture.setWrapMode(*m);
    if (auto m = mode("wrapModeU")) texture.setWrapModeU(*m);
    if (auto m = mode("wrapModeV")) texture.setWrapModeV(*m);
}

// A texture entry is a bare PNG, or (with import settings) metadata JSON, a zero byte and the PNG.
std::shared_ptr<Object> LoadTexture(const std::string& name, std::vector<uint8_t> bytes) {
    nlohmann::json meta = nlohmann::json::object();
    std::span<const uint8_t> png(bytes);
    // A PNG file starts with byte 0x89, so a leading brace tells the two forms apart. For a bare
    // PNG, meta stays an empty object and no wrap mode is changed.
    if (!bytes.empty() && bytes[0] == '{') {
        // Valid JSON text holds no raw zero byte, so the first one is the separator even when the
        // image behind it has zeros of its own.
        auto nul = std::find(bytes.begin(), bytes.end(), uint8_t(0));
        if (nul == bytes.end()) throw std::runtime_error(name + ": texture entry without its image");
        meta = nlohmann::json::parse(bytes.begin(), nul, nullptr, false);
        if (!meta.is_object()) throw std::runtime_error(name + ": texture metadata is not a JSON object");
        // A view into bytes, not a copy. With 20 bytes of JSON and 121 in all, the image is 121 -
        // 20 - 1 = 100 bytes; a separator at the very end gives an empty view, left to the decoder
        // to judge.
        png = std::span<const uint8_t>(&*nul + 1, size_t(bytes.end() - nul - 1));
    }
    std::string error;
    auto texture = Texture2D::DecodePNG(png, name, &error);
    if (!texture) throw std::runtime_error(name + ": " + error);
    ApplyWrapModes(name, meta, *texture);
    return texture;
}

// Unlike a texture entry, a sprite entry must have its metadata part, though an empty object will
// do because the fields have defaults.
std::shared_ptr<Object> LoadSprite(const std::string& name, std::vector<uint8_t> bytes) {
    auto nul = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    if (nul == bytes.end()) throw std::runtime_error(name + ": sprite entry without its metadata");
    nlohmann::json meta = nlohmann::json::parse(bytes.begin(), nul, nullptr, false);
    if (!meta.is_object()) throw std::runtime_error(name + ": sprite metadata is not a JSON object");
    std::span<const uint8_t> png(&*nul + 1, size_t(bytes.end() - nul - 1));
    std::string error;
    auto texture = Texture2D::DecodePNG(png, name, &error);
    if (!texture) throw std::runtime_error(name + ": " + error);
    auto pivot = Floats(meta, "pivot", 2, {0.5f, 0.5f});
    auto border = Floats(meta, "border", 4, {0, 0, 0, 0});
    // The default rectangle is the whole image, which is why decoding comes first: a 64 by 32
    // picture gives 0, 0, 64, 32.
    auto rect = Floats(meta, "rect", 4, {0, 0, float(texture->width()), float(texture->height())});
    float ppu = meta.value("pixelsPerUnit", 100.0f);
    auto sprite = Sprite::Create(texture, Rect{rect[0], rect[1], rect[2], rect[3]}, Vector2{pivot[0], pivot[1]}, ppu,
                                 Vector4{border[0], border[1], border[2], border[3]});
    if (!sprite) throw std::runtime_error(name + ": bad sprite metadata");
    ApplyWrapModes(name, meta, *texture);
    sprite->setName(name);
    return sprite;
}

// The view borrows the bytes and must not outlive them; the loaders below use it within the call
// that owns the vector.
std::string_view AsText(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

// Writes the layout LoadSprite reads. dump() escapes control characters, so the text has no zero
// byte before the separator; meta must be an object or LoadSprite rejects the entry. An empty
// object with a 100-byte image gives 2 + 1 + 100 = 103 bytes.
std::vector<uint8_t> EncodeSpriteEntry(const nlohmann::json& meta, std::span<const uint8_t> png) {
    std::string text = meta.dump();
    std::vector<uint8_t> out(text.begin(), text.end());
    out.push_back(0);
    out.insert(out.end(), png.begin(), png.end());
    return out;
}

void RegisterRenderAssetLoaders(AssetLoaderRegistry& registry) {
    registry.Register("Texture2D", LoadTexture);
    registry.Register("Sprite", LoadSprite);
    registry.Register("SpriteAtlas", [](const std::string& name, std::vector<uint8_t> bytes) -> std::shared_ptr<Object> {
        return LoadSpriteAtlasEntry(name, bytes);
    });
    registry.Register("Mesh", [](const std::string& name, std::vector<uint8_t> bytes) -> std::shared_ptr<Object> {
        std::string error;
        auto mesh = LoadGlbMesh(bytes, name, &error);
        // Loaders here report failure by throwing, so a null mesh and its reason are turned into
        // an exception.
        if (!mesh) throw std::runtime_error(error);
        return mesh;
    });
}

void RegisterTemplateAssetLoaders(AssetLoaderRegistry& registry, const ComponentRegistry& components,
                                  const AssetResolver& resolver) {
    // The registered lambdas keep these addresses, so both objects must stay alive for as long as
    // the registry may call them.
    const ComponentRegistry* c = &components;
    const AssetResolver* r = &resolver;
    registry.Register(ObjectTemplate::kType, [c, r](const std::string& name, std::vector<uint8_t> bytes) -> std::shared_ptr<Object> {
        return ObjectTemplate::FromJson(name, AsText(bytes), *c, r);
    });
    registry.Register(SceneAsset::kType, [c, r](const std::string& name, std::vector<uint8_t> bytes) -> std::shared_ptr<Object> {
        return SceneAsset::FromJson(name, AsText(bytes), *c, r);
    });
}

}  // namespace bv
