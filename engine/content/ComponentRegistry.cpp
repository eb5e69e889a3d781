/*
 * Reads component fields from JSON with strict type checks, and keeps the table that says how each
 * component type is created, read and copied. A FieldReader wraps one JSON object; its getters go
 * through find, which records the field name, and finish then rejects names that were not
 * recorded. A reader function therefore has to ask for its fields before finish runs. The registry
 * part stores ComponentType entries by name, and the last part registers Transform and
 * RectTransform with matching read and copy functions.
 */
#include "engine/content/ComponentRegistry.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"

namespace bv {

// Only a reference to the JSON is kept, so the document must outlive the reader.
FieldReader::FieldReader(std::string source, std::string path, const nlohmann::json& fields,
                         const AssetResolver* resolver)
    : m_Source(std::move(source)), m_Path(std::move(path)), m_Fields(fields), m_Resolver(resolver) {}

// An empty field name reports the object itself, and an empty path with an empty field is shown as
// "/". Being noreturn, it lets getters such as getInt end without a return value.
void FieldReader::fail(const std::string& field, const std::string& reason) const {
    std::string where = field.empty() ? m_Path : m_Path + "/" + field;
    throw TemplateError(m_Source + ": " + (where.empty() ? "/" : where) + ": " + reason);
}

// Does not mark the field as read, so a field that is only tested here is still reported by
// finish().
bool FieldReader::has(const std::string& field) const { return m_Fields.is_object() && m_Fields.contains(field); }

// The name is recorded even when the field is absent. When the JSON is not an object every field
// counts as absent, so getters give their fallbacks.
const nlohmann::json* FieldReader::find(const std::string& field) {
    m_Read.insert(field);
    if (!m_Fields.is_object()) return nullptr;
    auto it = m_Fields.find(field);
    return it == m_Fields.end() ? nullptr : &*it;
}

const nlohmann::json* FieldReader::getJson(const std::string& field) { return find(field); }

bool FieldReader::getBool(const std::string& field, bool fallback) {
    const auto* v = find(field);
    if (!v) return fallback;
    if (!v->is_boolean()) fail(field, "expected true or false");
    return v->get<bool>();
}

int FieldReader::getInt(const std::string& field, int fallback) {
    const auto* v = find(field);
    if (!v) return fallback;
    // A value written as 3.0 is parsed as a floating-point number and is refused here, not
    // rounded.
    if (v->is_number_integer()) {
        auto n = v->get<int64_t>();
        if (n < INT_MIN || n > INT_MAX) fail(field, "integer out of range");
        return int(n);
    }
    fail(field, "expected an integer");
}

float FieldReader::getFloat(const std::string& field, float fallback) {
    const auto* v = find(field);
    if (!v) return fallback;
    if (!v->is_number()) fail(field, "expected a number");
    // The check is made on the narrowed value: 1e39 is finite as a double but too large for a
    // float.
    double d = v->get<double>();
    if (!std::isfinite(float(d))) fail(field, "number out of range");
    return float(d);
}

std::string FieldReader::getString(const std::string& field, const std::string& fallback) {
    const auto* v = find(field);
    if (!v) return fallback;
    if (!v->is_string()) fail(field, "expected a string");
    return v->get<std::string>();
}

// An empty result means the field is absent. That holds because callers pass a minCount of at
// least 2, so a present but empty array throws instead. A JSON null throws too, as it is not an
// array.
std::vector<float> FieldReader::numbers(const std::string& field, size_t minCount, size_t maxCount) {
    const auto* v = find(field);
    if (!v) return {};
    std::string want = minCount == maxCount ? std::to_string(minCount)
                                            : std::to_string(minCount) + " to " + std::to_string(maxCount);
    if (!v->is_array() || v->size() < minCount || v->size() > maxCount) fail(field, "expected an array of " + want + " numbers");
    std::vector<float> out;
    for (const auto& n : *v) {
        if (!n.is_number()) fail(field, "expected an array of " + want + " numbers");
        double d = n.get<double>();
        if (!std::isfinite(float(d))) fail(field, "number out of range");
        out.push_back(float(d));
    }
    return out;
}

Vector2 FieldReader::getVector2(const std::string& field, Vector2 fallback) {
    auto n = numbers(field, 2, 2);
    return n.empty() ? fallback : Vector2{n[0], n[1]};
}

Vector3 FieldReader::getVector3(const std::string& field, Vector3 fallback, bool allowTwo) {
    auto n = numbers(field, allowTwo ? 2 : 3, 3);
    if (n.empty()) return fallback;
    // With allowTwo, [10, 20] and a fallback z of 5 gives (10, 20, 5).
    return {n[0], n[1], n.size() > 2 ? n[2] : fallback.z};
}

Vector4 FieldReader::getVector4(const std::string& field, Vector4 fallback) {
    auto n = numbers(field, 4, 4);
    return n.empty() ? fallback : Vector4{n[0], n[1], n[2], n[3]};
}

Color FieldReader::getColor(const std::string& field, Color fallback) {
    auto n = numbers(field, 3, 4);
    if (n.empty()) return fallback;
    // A missing alpha becomes 1, not the fallback's alpha; the fallback is used only when the
    // whole field is absent.
    return {n[0], n[1], n[2], n.size() > 3 ? n[3] : 1.0f};
}

Quaternion FieldReader::getRotation(const std::string& field, Quaternion fallback) {
    auto n = numbers(field, 3, 4);
    if (n.empty()) return fallback;
    // The element count picks the meaning: three numbers are Euler angles, four are a quaternion.
    // So [0, 0, 0] is accepted, while [0, 0, 0, 0] has no length to normalise by and fails below.
    if (n.size() == 3) return Quaternion::Euler(n[0], n[1], n[2]);
    Quaternion q{n[0], n[1], n[2], n[3]};
    if (Quaternion::Dot(q, q) < kEpsilon) fail(field, "a zero quaternion is not a rotation");
    return q.normalized();
}

// An empty path means "no asset" and gives null without a log entry. The preset error text is the
// one logged when there is no resolver; otherwise AssetResolver::Resolve replaces it with its own
// reason.
std::shared_ptr<Object> FieldReader::resolve(const std::string& where, const std::string& path, const AssetType& type) {
    if (path.empty()) return nullptr;
    std::string error = "no resolver for '" + path + "'";
    auto asset = m_Resolver ? m_Resolver->Resolve(path, type, &error) : nullptr;
    if (!asset) Log::Error(m_Source + ": " + m_Path + "/" + where + ": " + error);
    return asset;
}

std::shared_ptr<Object> FieldReader::getAsset(const std::string& field, const AssetType& type) {
    const auto* v = find(field);
    if (!v || v->is_null()) return nullptr;
    if (!v->is_string()) fail(field, "expected an asset path");
    return resolve(field, v->get<std::string>(), type);
}

// The result keeps one slot per array entry, so indices match the JSON even where an asset is
// missing. A null field gives an empty list, but a null entry inside the array throws; an empty
// string is the way to write an empty slot.
std::vector<std::shared_ptr<Object>> FieldReader::getAssets(const std::string& field, const AssetType& type) {
    std::vector<std::shared_ptr<Object>> out;
    const auto* v = find(field);
    if (!v || v->is_null()) return out;
    if (!v->is_array()) fail(field, "expected an array of asset paths");
    for (size_t i = 0; i < v->size(); ++i) {
        const auto& item = (*v)[i];
        if (!item.is_string()) fail(field + "/" + std::to_string(i), "expected an asset path");
        out.push_back(resolve(field + "/" + std::to_string(i), item.get<std::string>(), type));
    }
    return out;
}

// Throws at the first unread field, so several misspelt names show up one at a time.
void FieldReader::finish() const {
    if (!m_Fields.is_object()) return;
    for (auto it = m_Fields.begin(); it != m_Fields.end(); ++it)
        if (!m_Read.count(it.key())) fail(it.key(), "unknown field");
}

void ComponentRegistry::Register(ComponentType type) {
    std::string name = type.name;
    m_Types[name] = std::move(type);
}

// The pointer stays valid when other types are added, since unordered_map does not move its
// elements. Registering the same name again overwrites the entry it points to.
const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = m_Types.find(std::string(name));
    return it == m_Types.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::RegisteredTypes() const {
    std::vector<std::string> names;
    for (auto& [name, type] : m_Types) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

ComponentRegistry& ComponentRegistry::Default() {
    static ComponentRegistry registry = [] {
        ComponentRegistry r;
        // Fills the local r; calling Default() here would re-enter the initialisation of the
        // static.
        RegisterCoreComponentTypes(r);
        return r;
    }();
    return registry;
}

namespace {

// The current values serve as fallbacks, so an omitted field leaves the component as it was.
void ReadTransform(Transform& t, FieldReader& f) {
    t.setLocalPosition(f.getVector3("position", t.localPosition()));
    t.setLocalRotation(f.getRotation("rotation", t.localRotation()));
    t.setLocalScale(f.getVector3("scale", t.localScale()));
}

// Must cover the same values as ReadTransform: one that is read but not copied would be lost when
// a template is instantiated.
void CopyTransform(Transform& dst, const Transform& src) {
    dst.setLocalPosition(src.localPosition());
    dst.setLocalRotation(src.localRotation());
    dst.setLocalScale(src.localScale());
}

// There is no "position" field here; a RectTransform is placed by "anchoredPosition", which may
// have two numbers and then keeps its current z. Like ReadTransform, it leaves omitted fields
// unchanged.
void ReadRect(RectTransform& t, FieldReader& f) {
    t.setAnchorMin(f.getVector2("anchorMin", t.anchorMin()));
    t.setAnchorMax(f.getVector2("anchorMax", t.anchorMax()));
    t.setPivot(f.getVector2("pivot", t.pivot()));
    t.setAnchoredPosition3D(f.getVector3("anchoredPosition", t.anchoredPosition3D(), true));
    t.setSizeDelta(f.getVector2("sizeDelta", t.sizeDelta()));
    t.setLocalRotation(f.getRotation("rotation", t.localRotation()));
    t.setLocalScale(f.getVector3("scale", t.localScale()));
}

// Mirrors ReadRect value by value, so a field added there needs a line here as well.
void CopyRect(RectTransform& dst, const RectTransform& src) {
    dst.setAnchorMin(src.anchorMin());
    dst.setAnchorMax(src.anchorMax());
    dst.setPivot(src.pivot());
    dst.setAnchoredPosition3D(src.anchoredPosition3D());
    dst.setSizeDelta(src.sizeDelta());
    dst.setLocalRotation(src.localRotation());
    dst.setLocalScale(src.localScale());
}

}  // namespace

// T is given explicitly because it cannot be deduced from a plain function passed as a
// std::function. The stored wrappers cast to T unchecked, so a component handed to read or copy
// must have been made for the same entry.
void RegisterCoreComponentTypes(ComponentRegistry& registry) {
    registry.Register<Transform>("Transform", ReadTransform, CopyTransform);
    registry.Register<RectTransform>("RectTransform", ReadRect, CopyRect);
}

}  // namespace bv
