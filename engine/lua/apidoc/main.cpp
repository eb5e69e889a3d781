// Writes the Lua API annotation file of the engine layer: bv_lua_apidoc OUTPUT.lua
// The file is rewritten only when its text changes, so the build step is quiet when nothing did.
#include <cstdio>
#include <fstream>
#include <sstream>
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
    std::ifstream old(argv[1], std::ios::binary);
    std::ostringstream current;
    if (old) current << old.rdbuf();
    if (old && current.str() == text) return 0;
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        std::fprintf(stderr, "bv_lua_apidoc: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
