#pragma once
// Component type name -> how to create it, read its fields from template JSON and copy it from
// another instance (deep copy when instantiating). Subsystems register their types explicitly,
// one list per subsystem; this library registers Transform and RectTransform.
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace bv {

class AssetResolver;
struct AssetType;

// A template or scene that cannot be read; the message names the source and the JSON path.
class TemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The fields of one component (or transform) as a reader sees them. Every getter checks the
// JSON type and throws TemplateError "<source>: <path>/<field>: <reason>"; fields nobody read
// are reported by finish(), so a misspelt field is an error, not a silent default.
class FieldReader {
public:
    FieldReader(std::string source, std::string path, const nlohmann::json& fields, const AssetResolver* resolver);

    const std::string& source() const { return m_Source; }
    const std::string& path() const { return m_Path; }
    bool has(const std::string& field) const;

    bool getBool(const std::string& field, bool fallback);
    int getInt(const std::string& field, int fallback);
    float getFloat(const std::string& field, float fallback);
    std::string getString(const std::string& field, const std::string& fallback = {});
    Vector2 getVector2(const std::string& field, Vector2 fallback);
    // [x, y, z]; with allowTwo also [x, y] (z = fallback.z).
    Vector3 getVector3(const std::string& field, Vector3 fallback, bool allowTwo = false);
    Vector4 getVector4(const std::string& field, Vector4 fallback);
    // [r, g, b] or [r, g, b, a], components 0..1.
    Color getColor(const std::string& field, Color fallback);
    // Euler degrees [x, y, z] or a quaternion [x, y, z, w].
    Quaternion getRotation(const std::string& field, Quaternion fallback);
    // The raw JSON of a field (marked read), or null when absent.
    const nlohmann::json* getJson(const std::string& field);

    // An asset reference by path ("ResourcesDynamic/UI/Common/button.png"), resolved through the
    // loaded packages. Null for an absent field or JSON null; an asset that cannot be found is
    // logged with the path and reads as null, since content may legitimately be missing.
    std::shared_ptr<Object> getAsset(const std::string& field, const AssetType& type);
    template <class T>
    std::shared_ptr<T> getAsset(const std::string& field);
    // An array of asset paths (animation frames, ...); an entry that cannot be found is null.
    std::vector<std::shared_ptr<Object>> getAssets(const std::string& field, const AssetType& type);
    template <class T>
    std::vector<std::shared_ptr<T>> getAssets(const std::string& field);

    // For readers of nested objects (a table of asset paths): a FieldReader over the nested JSON.
    const AssetResolver* resolver() const { return m_Resolver; }

    // Marks fields as handled elsewhere (the generic "type" and "enabled").
    void skip(const std::string& field) { m_Read.insert(field); }
    // Throws for fields that no getter asked for.
    void finish() const;

    [[noreturn]] void fail(const std::string& field, const std::string& reason) const;

private:
    const nlohmann::json* find(const std::string& field);
    std::shared_ptr<Object> resolve(const std::string& where, const std::string& path, const AssetType& type);
    std::vector<float> numbers(const std::string& field, size_t minCount, size_t maxCount);

    std::string m_Source;
    std::string m_Path;
    const nlohmann::json& m_Fields;
    const AssetResolver* m_Resolver;
    std::set<std::string> m_Read;
};

struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    // Reads the fields onto a fresh component; throws TemplateError.
    std::function<void(Component& component, FieldReader& fields)> read;
    // Makes dst an independent copy of src (both of this type).
    std::function<void(Component& dst, const Component& src)> copy;
};

class ComponentRegistry {
public:
    // Replaces an earlier type of the same name.
    void Register(ComponentType type);

    // Typed form: T must be default-constructible and copyable through copyFn.
    template <class T>
    void Register(std::string name, std::function<void(T&, FieldReader&)> readFn,
                  std::function<void(T&, const T&)> copyFn) {
        Register(ComponentType{
            std::move(name),
            [] { return std::unique_ptr<Component>(std::make_unique<T>()); },
            [readFn](Component& c, FieldReader& f) { readFn(static_cast<T&>(c), f); },
            [copyFn](Component& dst, const Component& src) { copyFn(static_cast<T&>(dst), static_cast<const T&>(src)); },
        });
    }

    const ComponentType* Find(std::string_view name) const;
    bool IsRegistered(std::string_view name) const { return Find(name) != nullptr; }
    std::vector<std::string> RegisteredTypes() const;

    // The process-wide registry, with Transform and RectTransform registered.
    static ComponentRegistry& Default();

private:
    std::unordered_map<std::string, ComponentType> m_Types;
};

// Transform (position, rotation, scale) and RectTransform (anchors, pivot, anchored position,
// size delta, rotation, scale).
void RegisterCoreComponentTypes(ComponentRegistry& registry);

}  // namespace bv

#include "engine/content/AssetResolver.h"

template <class T>
std::shared_ptr<T> bv::FieldReader::getAsset(const std::string& field) {
    return std::dynamic_pointer_cast<T>(getAsset(field, AssetType::Of<T>()));
}

template <class T>
std::vector<std::shared_ptr<T>> bv::FieldReader::getAssets(const std::string& field) {
    std::vector<std::shared_ptr<T>> out;
    for (auto& asset : getAssets(field, AssetType::Of<T>())) out.push_back(std::dynamic_pointer_cast<T>(asset));
    return out;
}
