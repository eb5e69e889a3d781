// Writes the Lua API annotation file of the engine layer: bv_lua_apidoc OUTPUT.lua
// The file is rewritten only when its text changes, so the build step is quiet when nothing did.
#include <cstdio>
#include <string>

#include "engine/lua/LuaApiDoc.h"
#include "engine/lua/LuaEngineBindings.h"
#include "engine/lua/LuaTaskRunner.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bv_lua_apidoc OUTPUT.lua\n");
        return 2;
    }
    std::string text = bv::LuaApiAnnotations({&bv::EngineLuaBindings()});
    text += bv::LuaTaskRunner::Annotations();
    return bv::WriteLuaApiFile("bv_lua_apidoc", argv[1], text);
}
