#pragma once
// One compiled GLSL ES 3.00 shader: a single source with VERTEX and FRAGMENT sections (each
// stage is compiled with its name defined), fixed attribute slots, and the render state its
// source asks for with "#pragma blend alpha|additive|opaque", "#pragma ztest on|off" and
// "#pragma zwrite on|off".
#include <map>
#include <memory>
#include <string>

namespace bv {

enum class BlendMode { Alpha, Additive, Opaque };

struct UniformInfo {
    int location = -1;
    unsigned type = 0;  // GL type enum
    int size = 1;       // elements of a uniform array
};

class ShaderProgram {
public:
    // Null with *error holding the compiler's or linker's log.
    static std::unique_ptr<ShaderProgram> Compile(const std::string& name, const std::string& source,
                                                  std::string* error);
    ~ShaderProgram();

    const std::string& name() const { return m_Name; }
    unsigned id() const { return m_Program; }
    BlendMode blend() const { return m_Blend; }
    bool depthTest() const { return m_ZTest; }
    bool depthWrite() const { return m_ZWrite; }
    // -1 when the shader has no such uniform (or the compiler dropped it).
    int location(const std::string& uniform) const;
    const std::map<std::string, UniformInfo>& uniforms() const { return m_Uniforms; }

    // Attribute slots every shader shares.
    static constexpr unsigned kPosition = 0, kColor = 1, kUv0 = 2, kUv1 = 3;

private:
    ShaderProgram() = default;
    std::string m_Name;
    unsigned m_Program = 0;
    BlendMode m_Blend = BlendMode::Alpha;
    bool m_ZTest = false;
    bool m_ZWrite = false;
    std::map<std::string, UniformInfo> m_Uniforms;
};

}  // namespace bv
