/*
 * Runs one script file from the command line. LuaSetUpVm brings the VM up in a fixed order, then
 * RunLuaFile wraps os.exit, fills the global arg, compiles the text and calls it. Failures are
 * written to stderr and become status 1.
 */
#include "engine/lua/LuaRunner.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/lua/LuaEngineBindings.h"
#include "engine/lua/LuaNativeLibraries.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTaskRunner.h"

namespace bv {

namespace {

// os.exit(code) that closes the VM before the process ends (finalizers run, libraries free what
// they hold), like os.exit(code, true).
int exitClosing(lua_State* L) {
    // Upvalue 1 is the os.exit that replaceExit found; the true pushed last asks it to close the
    // VM.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushboolean(L, 1);
    lua_call(L, 2, 0);
    return 0;
}

void replaceExit(lua_State* L) {
    lua_getglobal(L, "os");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "exit");
    lua_pushcclosure(L, &exitClosing, 1);
    lua_setfield(L, -2, "exit");
    lua_pop(L, 1);
}

}  // namespace

bool LuaSetUpVm(LuaState& state) {
    state.openStandardLibraries();
    bool ok = LuaOpenNativeLibraries(state.L());
    // Combined with &= rather than &&, so a failed library does not keep the later steps from
    // running.
    ok &= state.bind(EngineLuaBindings());
    ok &= state.start();
    return ok;
}

int RunLuaFile(const std::string& path, const std::vector<std::string>& args) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "brisvane lua: cannot open %s\n", path.c_str());
        return 1;
    }
    std::ostringstream code;
    code << in.rdbuf();

    LuaState state;
    if (!LuaSetUpVm(state)) {
        std::fprintf(stderr, "brisvane lua: the VM could not be set up\n");
        return 1;
    }
    // Declared after state and therefore destroyed before it, while the VM still exists.
    LuaTaskRunner tasks(state);
    lua_State* L = state.L();
    replaceExit(L);

    // arg[0] is the script, arg[1..] its arguments, arg[-1] the program.
    lua_createtable(L, static_cast<int>(args.size()), 2);
    lua_pushstring(L, "brisvane");
    // Indices -1 and 0 lie outside the array part and use the two hash slots reserved above.
    lua_rawseti(L, -2, -1);
    lua_pushstring(L, path.c_str());
    lua_rawseti(L, -2, 0);
    for (size_t i = 0; i < args.size(); ++i) {
        lua_pushlstring(L, args[i].data(), args[i].size());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_setglobal(L, "arg");

    // Putting two dashes before a leading # makes that line a Lua comment and keeps its newline,
    // so line numbers in errors still match the file.
    std::string text = code.str();
    // A leading #! line is skipped, as by the standalone interpreter.
    if (text.rfind("#", 0) == 0) text.insert(0, "--");
    // The @ tells Lua that the chunk name is a file name, so messages read path:line.
    std::string chunk = "@" + path;
    if (luaL_loadbuffer(L, text.data(), text.size(), chunk.c_str()) != 0) {
        std::fprintf(stderr, "brisvane lua: %s\n", lua_tostring(L, -1));
        return 1;
    }
    // The same arguments again, this time as the chunk's own "..."; the count given to pcall must
    // match.
    for (const auto& a : args) lua_pushlstring(L, a.data(), a.size());
    std::string error;
    if (!state.pcall(static_cast<int>(args.size()), 0, &error)) {
        std::fprintf(stderr, "brisvane lua: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace bv
