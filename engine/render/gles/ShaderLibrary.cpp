#include "engine/render/gles/ShaderLibrary.h"

#include "engine/core/Log.h"

namespace bv {

namespace {

struct Source {
    std::string text;
    uint64_t version = 0;
};

std::map<std::string, Source>& Registered() {
    static std::map<std::string, Source> sources;
    return sources;
}

uint64_t& SourceCounter() {
    static uint64_t counter = 0;
    return counter;
}

}  // namespace

void ShaderLibrary::RegisterSource(const std::string& name, std::string source) {
    auto& s = Registered()[name];
    s.text = std::move(source);
    s.version = ++SourceCounter();
}

bool ShaderLibrary::HasSource(const std::string& name) {
    return Registered().count(name) || BuiltinSource(name) != nullptr;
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

ShaderProgram* ShaderLibrary::Find(const std::string& name) {
    const std::string* text = nullptr;
    uint64_t version = 0;
    std::string builtin;
    if (auto it = Registered().find(name); it != Registered().end()) {
        text = &it->second.text;
        version = it->second.version;
    } else if (const char* b = BuiltinSource(name)) {
        builtin = b;
        text = &builtin;
    } else {
        return nullptr;
    }
    Entry& e = m_Programs[name];
    if (e.sourceVersion != version || (!e.program && !e.failed)) {
        e.sourceVersion = version;
        std::string error;
        e.program = ShaderProgram::Compile(name, *text, &error);
        e.failed = !e.program;
        if (e.failed) Log::Error("shader '" + name + "' does not compile: " + error);
    }
    return e.program.get();
}

ShaderProgram* ShaderLibrary::Default(DefaultShader kind) { return Find(DefaultName(kind)); }

}  // namespace bv
