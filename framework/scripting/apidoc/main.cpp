// Writes the Lua API annotation file of the framework's exports: bv_framework_lua_apidoc OUTPUT.lua
// (the engine layer's own classes are in brisvane-engine.lua). Rewritten only when the text changes.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/lua/LuaApiDoc.h"
#include "framework/scripting/FrameworkLuaBindings.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bv_framework_lua_apidoc OUTPUT.lua\n");
        return 2;
    }
    std::string text = bv::LuaApiAnnotations({&bv::fw::EngineTypeLuaBindings(), &bv::fw::CoreLuaBindings(),
                                              &bv::fw::ResourcesLuaBindings(), &bv::fw::UiLuaBindings(), &bv::fw::UpdateLuaBindings(),
                                              &bv::fw::ScriptingLuaBindings()});
    std::ifstream old(argv[1], std::ios::binary);
    std::ostringstream current;
    if (old) current << old.rdbuf();
    if (old && current.str() == text) return 0;
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        std::fprintf(stderr, "bv_framework_lua_apidoc: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
