#pragma once
// A shader name with named properties: floats, colours, vectors and textures (by asset path;
// the resource layer resolves them to textures). Stored in packages as JSON.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace bv {

// RGBA and XYZW as four floats until the core math types exist.
using MaterialColor = std::array<float, 4>;
using MaterialVector = std::array<float, 4>;

class Material : public Object {
public:
    Material(std::string name, std::string shaderName);
    // Throws std::runtime_error for JSON that is not a material (see docs/package-format.md).
    static std::shared_ptr<Material> FromJson(std::string name, std::string_view json);
    std::string ToJson() const;

    std::string_view typeName() const override { return "Material"; }

    // A copy that one renderer or graphic owns alone (its "own" material), so changing it leaves
    // the shared asset and every other user alone.
    std::shared_ptr<Material> Clone() const;
    bool isInstance() const { return m_IsInstance; }

    const std::string& shaderName() const { return m_ShaderName; }
    void setShaderName(std::string shader) { m_ShaderName = std::move(shader); }

    void SetFloat(const std::string& property, float value) { m_Floats[property] = value; }
    void SetColor(const std::string& property, MaterialColor value) { m_Colors[property] = value; }
    void SetVector(const std::string& property, MaterialVector value) { m_Vectors[property] = value; }
    void SetTexture(const std::string& property, std::string path) { m_Textures[property] = std::move(path); }
    // A texture object made at run time (a render texture between post-processing passes); it
    // wins over a path of the same name. Null removes it.
    void SetTextureObject(const std::string& property, std::shared_ptr<Object> texture);
    std::shared_ptr<Object> GetTextureObject(const std::string& property) const;

    // Uniform arrays (up to the shader's declared length; longer arrays are cut when drawn).
    void SetFloatArray(const std::string& property, std::vector<float> values) { m_FloatArrays[property] = std::move(values); }
    void SetVectorArray(const std::string& property, std::vector<MaterialVector> values) {
        m_VectorArrays[property] = std::move(values);
    }
    std::optional<std::vector<float>> GetFloatArray(const std::string& property) const;
    std::optional<std::vector<MaterialVector>> GetVectorArray(const std::string& property) const;

    // The main colour ("_Color", white when unset) and the main texture's tiling and offset
    // ("_MainTex_ST": scale x, y, offset x, y; (1, 1, 0, 0) when unset).
    MaterialColor color() const { return GetColor("_Color").value_or(MaterialColor{1, 1, 1, 1}); }
    void setColor(MaterialColor c) { SetColor("_Color", c); }
    std::array<float, 2> mainTextureOffset() const;
    void setMainTextureOffset(std::array<float, 2> offset);
    std::array<float, 2> mainTextureScale() const;
    void setMainTextureScale(std::array<float, 2> scale);
    MaterialVector mainTextureST() const { return GetVector("_MainTex_ST").value_or(MaterialVector{1, 1, 0, 0}); }

    std::optional<float> GetFloat(const std::string& property) const;
    std::optional<MaterialColor> GetColor(const std::string& property) const;
    std::optional<MaterialVector> GetVector(const std::string& property) const;
    std::optional<std::string> GetTexture(const std::string& property) const;
    bool HasProperty(const std::string& property) const;

    const std::map<std::string, float>& floats() const { return m_Floats; }
    const std::map<std::string, MaterialColor>& colors() const { return m_Colors; }
    const std::map<std::string, MaterialVector>& vectors() const { return m_Vectors; }
    const std::map<std::string, std::string>& textures() const { return m_Textures; }
    const std::map<std::string, std::vector<float>>& floatArrays() const { return m_FloatArrays; }
    const std::map<std::string, std::vector<MaterialVector>>& vectorArrays() const { return m_VectorArrays; }

private:
    std::string m_ShaderName;
    std::map<std::string, float> m_Floats;
    std::map<std::string, MaterialColor> m_Colors;
    std::map<std::string, MaterialVector> m_Vectors;
    std::map<std::string, std::string> m_Textures;
    std::map<std::string, std::shared_ptr<Object>> m_TextureObjects;
    std::map<std::string, std::vector<float>> m_FloatArrays;
    std::map<std::string, std::vector<MaterialVector>> m_VectorArrays;
    bool m_IsInstance = false;
};

}  // namespace bv
