/*
 * Holds a material's shader name and its properties, kept in a separate map per kind, and converts
 * them to and from JSON. FromJson checks each section and fills the maps through the setters,
 * while ToJson writes the same section names back. Textures exist twice: as paths, which are
 * saved, and as live objects, which are set at run time and are not. Clone copies both kinds and
 * marks the copy as an instance. Main texture offset and scale are two halves of a single vector
 * property.
 */
#include "engine/content/Material.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace bv {

namespace {

// A three-element array takes its fourth value from fill: [0.2, 0.4, 0.6] becomes (0.2, 0.4, 0.6,
// 1) as a colour, where fill is 1, and ends in 0 as a vector. The text in what goes into the
// error, so callers pass the material and property names.
std::array<float, 4> ReadFour(const nlohmann::json& v, const std::string& what, float fill) {
    if (!v.is_array() || v.size() < 3 || v.size() > 4) throw std::runtime_error(what + " must be an array of 3 or 4 numbers");
    std::array<float, 4> out{0, 0, 0, fill};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) throw std::runtime_error(what + " must hold numbers");
        out[i] = v[i].get<float>();
    }
    return out;
}

// Returns a copy, or nullopt when the key is absent, so a stored 0 can be told from a missing
// property.
template <class Map>
auto Find(const Map& m, const std::string& k) -> std::optional<typename Map::mapped_type> {
    auto it = m.find(k);
    if (it == m.end()) return std::nullopt;
    return it->second;
}

}  // namespace

Material::Material(std::string name, std::string shaderName)
    : Object(std::move(name)), m_ShaderName(std::move(shaderName)) {}

// Setting null removes the entry, so the map holds no null textures. The path stored under the
// same property is left alone.
void Material::SetTextureObject(const std::string& property, std::shared_ptr<Object> texture) {
    if (texture)
        m_TextureObjects[property] = std::move(texture);
    else
        m_TextureObjects.erase(property);
}

std::shared_ptr<Object> Material::GetTextureObject(const std::string& property) const {
    auto it = m_TextureObjects.find(property);
    return it == m_TextureObjects.end() ? nullptr : it->second;
}

// Throws on the first bad entry, so a caller gets a complete material or none. Only the shader
// name is required; absent sections are skipped and top-level keys not looked up here are ignored
// without an error.
std::shared_ptr<Material> Material::FromJson(std::string name, std::string_view text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw std::runtime_error("material '" + name + "': not a JSON object");
    auto shader = j.find("shader");
    if (shader == j.end() || !shader->is_string()) throw std::runtime_error("material '" + name + "': no shader name");
    auto m = std::make_shared<Material>(name, shader->get<std::string>());
    // Null means the section is absent. One that is present must be an object, so a JSON null
    // throws. The pointer refers into j and is valid only while j lives.
    auto section = [&](const char* key) -> const nlohmann::json* {
        auto it = j.find(key);
        if (it == j.end()) return nullptr;
        if (!it->is_object()) throw std::runtime_error("material '" + name + "': '" + key + "' must be an object");
        return &*it;
    };
    if (auto* s = section("floats")) {
        for (auto& [k, v] : s->items()) {
            if (!v.is_number()) throw std::runtime_error("material '" + name + "': float " + k + " is not a number");
            m->SetFloat(k, v.get<float>());
        }
    }
    if (auto* s = section("colors")) {
        // A colour without alpha is opaque, hence the fill of 1; vectors below use 0.
        for (auto& [k, v] : s->items()) m->SetColor(k, ReadFour(v, "material '" + name + "': colour " + k, 1.0f));
    }
    if (auto* s = section("vectors")) {
        for (auto& [k, v] : s->items()) m->SetVector(k, ReadFour(v, "material '" + name + "': vector " + k, 0.0f));
    }
    if (auto* s = section("floatArrays")) {
        for (auto& [k, v] : s->items()) {
            if (!v.is_array()) throw std::runtime_error("material '" + name + "': float array " + k + " is not an array");
            std::vector<float> values;
            for (auto& x : v) {
                if (!x.is_number()) throw std::runtime_error("material '" + name + "': float array " + k + " must hold numbers");
                values.push_back(x.get<float>());
            }
            m->SetFloatArray(k, std::move(values));
        }
    }
    if (auto* s = section("vectorArrays")) {
        for (auto& [k, v] : s->items()) {
            if (!v.is_array()) throw std::runtime_error("material '" + name + "': vector array " + k + " is not an array");
            std::vector<MaterialVector> values;
            // Each element follows the rule for single vectors: three or four numbers, the fourth
            // defaulting to 0.
            for (auto& x : v) values.push_back(ReadFour(x, "material '" + name + "': vector array " + k, 0.0f));
            m->SetVectorArray(k, std::move(values));
        }
    }
    if (auto* s = section("textures")) {
        for (auto& [k, v] : s->items()) {
            if (!v.is_string()) throw std::runtime_error("material '" + name + "': texture " + k + " is not a path");
            // Only the path is stored; no texture is loaded while parsing.
            m->SetTexture(k, v.get<std::string>());
        }
    }
    return m;
}

// The material's own name is not written, so FromJson has to be given it again. Texture objects
// and the instance mark are left out as well. The two array sections appear only when they hold
// something, which FromJson accepts because every section is optional.
std::string Material::ToJson() const {
    nlohmann::json j;
    j["shader"] = m_ShaderName;
    j["floats"] = m_Floats;
    j["colors"] = m_Colors;
    j["vectors"] = m_Vectors;
    j["textures"] = m_Textures;
    if (!m_FloatArrays.empty()) j["floatArrays"] = m_FloatArrays;
    if (!m_VectorArrays.empty()) j["vectorArrays"] = m_VectorArrays;
    return j.dump();
}

// The property maps are copied, so changing a value on the clone does not affect this material,
// but the texture objects themselves are shared. Each map is listed by hand: a new one must be
// added here or clones will lack it.
std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(name(), m_ShaderName);
    copy->m_Floats = m_Floats;
    copy->m_Colors = m_Colors;
    copy->m_Vectors = m_Vectors;
    copy->m_Textures = m_Textures;
    copy->m_FloatArrays = m_FloatArrays;
    copy->m_VectorArrays = m_VectorArrays;
    copy->m_TextureObjects = m_TextureObjects;
    copy->m_IsInstance = true;
    return copy;
}

// In "_MainTex_ST" the first two numbers are the scale and the last two the offset: (2, 2, 0.5, 0)
// means scale (2, 2) and offset (0.5, 0).
std::array<float, 2> Material::mainTextureOffset() const {
    MaterialVector st = mainTextureST();
    return {st[2], st[3]};
}

// Reads the whole vector first, because writing it replaces all four numbers. With (2, 2, 0.5, 0),
// an offset of (0.25, 0) gives (2, 2, 0.25, 0) and the scale survives.
void Material::setMainTextureOffset(std::array<float, 2> offset) {
    MaterialVector st = mainTextureST();
    SetVector("_MainTex_ST", {st[0], st[1], offset[0], offset[1]});
}

std::array<float, 2> Material::mainTextureScale() const {
    MaterialVector st = mainTextureST();
    return {st[0], st[1]};
}

// The counterpart of setMainTextureOffset: it carries the offset over and replaces the scale.
void Material::setMainTextureScale(std::array<float, 2> scale) {
    MaterialVector st = mainTextureST();
    SetVector("_MainTex_ST", {scale[0], scale[1], st[2], st[3]});
}

std::optional<std::vector<float>> Material::GetFloatArray(const std::string& p) const { return Find(m_FloatArrays, p); }
std::optional<std::vector<MaterialVector>> Material::GetVectorArray(const std::string& p) const {
    return Find(m_VectorArrays, p);
}

std::optional<float> Material::GetFloat(const std::string& p) const { return Find(m_Floats, p); }
std::optional<MaterialColor> Material::GetColor(const std::string& p) const { return Find(m_Colors, p); }
std::optional<MaterialVector> Material::GetVector(const std::string& p) const { return Find(m_Vectors, p); }
std::optional<std::string> Material::GetTexture(const std::string& p) const { return Find(m_Textures, p); }

bool Material::HasProperty(const std::string& p) const {
    return m_Floats.count(p) || m_Colors.count(p) || m_Vectors.count(p) || m_Textures.count(p) ||
           m_FloatArrays.count(p) || m_VectorArrays.count(p);
}

}  // namespace bv
