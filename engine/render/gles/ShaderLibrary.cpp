/*
 * Turns a shader name into a compiled program and keeps it until the source behind the name
 * changes. Find, FindPass and Default all end in compile, which asks ShaderSources first and the
 * built-in text second, so a registered source replaces a built-in one of the same name.
 * m_Programs owns the programs; callers get bare pointers.
 */
#include "engine/render/gles/ShaderLibrary.h"

#include "engine/core/Log.h"
#include "engine/render/ShaderSources.h"

namespace bv {

void ShaderLibrary::RegisterSource(const std::string& name, std::string source) {
    ShaderSources::Register(name, std::move(source));
}

bool ShaderLibrary::HasSource(const std::string& name) {
    return ShaderSources::Find(name) || BuiltinSource(name) != nullptr;
}

ShaderLibrary& ShaderLibrary::instance() {
    static ShaderLibrary library;
    return library;
}

const char* ShaderLibrary::DefaultName(DefaultShader kind) {
    switch (kind) {
        case DefaultShader::UI: return "UI/Default";
        case DefaultShader::Sprite: return "Sprites/Default";
        case DefaultShader::UnlitMesh: return "Unlit/Texture";
    }
    return "UI/Default";
}

ShaderProgram* ShaderLibrary::Find(const std::string& name) { return compile(name, name, {}); }

ShaderProgram* ShaderLibrary::FindPass(const std::string& name, int pass) {
    if (pass < 0) pass = 0;
    // Each pass has its own cache entry beside the plain one: pass 2 of "X" is kept as "X#pass2".
    return compile(name + "#pass" + std::to_string(pass), name, "#define BV_PASS " + std::to_string(pass) + "\n");
}

ShaderProgram* ShaderLibrary::compile(const std::string& key, const std::string& name, const std::string& prefix) {
    // Called for every graphic every frame: the common case is one map lookup, no source copies.
    const ShaderSources::Entry* reg = ShaderSources::Find(name);
    const uint64_t version = reg ? reg->version : 0;
    auto known = m_Programs.find(key);
    // A failed compile counts as known, so it is neither retried nor logged again until the
    // version changes.
    if (known != m_Programs.end() && known->second.sourceVersion == version &&
        (known->second.program || known->second.failed))
        return known->second.program.get();
    const char* text = reg ? reg->text.c_str() : BuiltinSource(name);
    if (!text) return nullptr;
    Entry& e = m_Programs[key];
    e.sourceVersion = version;
    std::string error;
    // Assigning destroys the program built from the older source, so pointers handed out earlier
    // for this key end here.
    e.program = ShaderProgram::Compile(name, prefix.empty() ? std::string(text) : prefix + text, &error);
    e.failed = !e.program;
    if (e.failed) Log::Error("shader '" + key + "' does not compile: " + error);
    return e.program.get();
}

ShaderProgram* ShaderLibrary::Default(DefaultShader kind) { return Find(DefaultName(kind)); }

}  // namespace bv
