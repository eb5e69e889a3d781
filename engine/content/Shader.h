#pragma once
// A shader asset: its name (what materials refer to) and, optionally, its GLSL ES 3.00 source,
// which is handed to the renderer under that name when the asset is made.
#include <string>

#include "engine/core/Object.h"
#include "engine/render/ShaderSources.h"

namespace bv {

class Shader : public Object {
public:
    explicit Shader(std::string name, std::string source = {}) : Object(std::move(name)), m_Source(std::move(source)) {
        if (!m_Source.empty()) ShaderSources::Register(this->name(), m_Source);
    }
    std::string_view typeName() const override { return "Shader"; }
    const std::string& source() const { return m_Source; }

private:
    std::string m_Source;
};

}  // namespace bv
