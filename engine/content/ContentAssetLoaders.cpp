// The explicit list of asset types this library loads.
#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/content/AssetLoaderRegistry.h"
#include "engine/content/JsonAsset.h"
#include "engine/content/Material.h"
#include "engine/content/Shader.h"
#include "engine/render/Font.h"
#include "engine/content/TextAsset.h"

namespace bv {

namespace {

// The view borrows the vector's memory and is not null-terminated, so it must not be kept beyond
// the life of bytes.
std::string_view AsText(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Parsing runs with exceptions off, so bad input comes back as a discarded value and is reported
// with this short message. AssetLoaderRegistry::Load puts the asset's name and type in front of
// it.
nlohmann::json ParseJson(const std::vector<uint8_t>& bytes) {
    nlohmann::json j = nlohmann::json::parse(AsText(bytes), nullptr, false);
    if (j.is_discarded()) throw std::runtime_error("not valid JSON");
    return j;
}

// Checks only that the bytes are valid JSON; the shape of the document is left to whoever reads
// it.
template <class T>
std::shared_ptr<Object> LoadJsonAsset(const std::string& name, std::vector<uint8_t> bytes) {
    return std::make_shared<T>(name, ParseJson(bytes));
}

// The shader takes its name from the JSON, not from its package entry: an entry "ui.json" holding
// the name "UI/Default" becomes "UI/Default". The source is optional and stays empty when absent,
// but a source that is not a string is an error.
std::shared_ptr<Object> LoadShader(const std::string& name, std::vector<uint8_t> bytes) {
    nlohmann::json j = ParseJson(bytes);
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) throw std::runtime_error("shader without a name");
    std::string source;
    if (j.contains("source")) {
        if (!j["source"].is_string()) throw std::runtime_error("shader source must be a string");
        source = j["source"].get<std::string>();
    }
    return std::make_shared<Shader>(j["name"].get<std::string>(), std::move(source));
}

}  // namespace

void RegisterContentAssetLoaders(AssetLoaderRegistry& r) {
    r.Register("TextAsset", [](const std::string& name, std::vector<uint8_t> bytes) -> std::shared_ptr<Object> {
        return std::make_shared<TextAsset>(name, std::move(bytes));
    });
    r.Register("Material", [](const std::string& name, std::vector<uint8_t> bytes) -> std::shared_ptr<Object> {
        return Material::FromJson(name, AsText(bytes));
    });
    r.Register("Shader", LoadShader);
    // Besides returning the asset, loading a font registers it with Font under two names, so it
    // can be found without its package. A name without a dot is kept whole, because substr then
    // runs to the end.
    r.Register("Font", [](const std::string& name, std::vector<uint8_t> bytes) -> std::shared_ptr<Object> {
        // Findable by the file's name without extension ("Title.ttf" -> "Title") and by family.
        std::string stem = name.substr(0, name.rfind('.'));
        std::string error;
        auto font = Font::FromMemory(stem, std::move(bytes), &error);
        // Must come before the registrations, since familyName() is read through the pointer.
        if (!font) throw std::runtime_error("not a usable font: " + error);
        Font::Register(font);
        Font::RegisterAs(font->familyName(), font);
        return font;
    });
    r.Register("EffectPack", LoadJsonAsset<EffectPackAsset>);
    r.Register("TweenPack", LoadJsonAsset<TweenPackAsset>);
    r.Register("AudioClip", [](const std::string& name, std::vector<uint8_t> bytes) -> std::shared_ptr<Object> {
        return AudioClip::FromBytes(name, std::move(bytes));
    });
    // The entry's name is ignored; the manifest is built from the text alone.
    r.Register("AssetBundleManifest", [](const std::string&, std::vector<uint8_t> bytes) -> std::shared_ptr<Object> {
        return AssetBundleManifest::FromJson(AsText(bytes));
    });
}

}  // namespace bv
