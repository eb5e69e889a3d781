#pragma once
// Shader sources by name and their compiled programs. The engine's own shaders are always
// there ("UI/Default", "Sprites/Default", "Unlit/Texture", "Mobile/Particles/Additive",
// "UI/Outline", "UI/OuterGlow"); shader assets from packages add or replace sources by name. A
// source that does not compile is logged once and its draws fall back to the default shader.
#include <map>
#include <memory>
#include <string>

#include "engine/render/RenderSink.h"
#include "engine/render/gles/ShaderProgram.h"

namespace bv {

class ShaderLibrary {
public:
    // Process-wide sources (programs are per device, and there is one device).
    static void RegisterSource(const std::string& name, std::string source);
    static bool HasSource(const std::string& name);
    static const char* BuiltinSource(const std::string& name);
    // The post-processing shaders ("Hidden/BlitCopy", "Hidden/Bloom", "Hidden/Blur").
    static const char* PostProcessSource(const std::string& name);

    static ShaderLibrary& instance();

    // The program for a shader name; null when there is no such source or it does not compile.
    ShaderProgram* Find(const std::string& name);
    // One pass of a multi-pass shader: its source compiled with BV_PASS defined as pass.
    ShaderProgram* FindPass(const std::string& name, int pass);
    ShaderProgram* Default(DefaultShader kind);
    static const char* DefaultName(DefaultShader kind);

private:
    struct Entry {
        std::unique_ptr<ShaderProgram> program;
        uint64_t sourceVersion = 0;
        bool failed = false;
    };
    ShaderProgram* compile(const std::string& key, const std::string& name, const std::string& prefix);
    std::map<std::string, Entry> m_Programs;
};

}  // namespace bv
