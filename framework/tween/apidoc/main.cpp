// Writes the Lua API annotation file of the tween exports: bv_tween_lua_apidoc OUTPUT.lua.
// Rewritten only when the text changes.
#include <cstdio>

#include "engine/lua/LuaApiDoc.h"
#include "framework/scripting/FrameworkLuaBindings.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bv_tween_lua_apidoc OUTPUT.lua\n");
        return 2;
    }
    bv::fw::AllLuaBindings();  // base classes take their names from the earlier sets
    std::string text = bv::LuaApiAnnotations({&bv::fw::TweenLuaBindings()});
    return bv::WriteLuaApiFile("bv_tween_lua_apidoc", argv[1], text);
}
