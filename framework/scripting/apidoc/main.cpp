// Writes the Lua API annotation file of the framework's exports: bv_framework_lua_apidoc OUTPUT.lua
// (the engine layer's own classes are in brisvane-engine.lua). Rewritten only when the text changes.
#include <cstdio>
#include <string>

#include "engine/lua/LuaApiDoc.h"
#include "framework/scripting/FrameworkLuaBindings.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bv_framework_lua_apidoc OUTPUT.lua\n");
        return 2;
    }
    std::string text = bv::LuaApiAnnotations(bv::fw::FrameworkLuaBindingSets());
    return bv::WriteLuaApiFile("bv_framework_lua_apidoc", argv[1], text);
}
