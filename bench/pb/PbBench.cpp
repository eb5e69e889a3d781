// Encoding and decoding one typical game message (nested, repeated, strings, a map) with
// pb, beside cjson.encode/decode of the same data as a Lua table, in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
// Declared by hand inside extern "C" so that it links to the C symbol.
int luaopen_cjson(lua_State* L);
}

#include "engine/lua/pb/pb.h"

namespace {

// Loads the schema at run time, builds one state of 5 heroes with 8 skills and 6 items each, and
// encodes it both ways. The asserts read the last item of the last hero back, so a broken codec
// stops the setup before anything is timed. The returned closures hold the codecs and data as
// upvalues, which keeps global lookups out of the timing.
const char kSetup[] = R"lua(
local pb = require 'pb'
local protoc = require 'protoc'
local cjson = require 'cjson'
assert(protoc:load([[
  syntax = "proto3";
  package game;
  message Pos { float x = 1; float y = 2; }
  message Item { int32 id = 1; int32 count = 2; string name = 3; }
  message Hero {
    int64 uid = 1; string name = 2; int32 level = 3; repeated int32 skills = 4;
    repeated Item items = 5; map<string, int32> stats = 6; Pos pos = 7; bool online = 8; double exp = 9;
  }
  message BattleState { int32 round = 1; repeated Hero heroes = 2; string map = 3; string token = 4; }
]], "game.proto"))

local state = {round = 12, map = "desert_outpost_03", token = "c29tZS1zZXNzaW9uLXRva2Vu", heroes = {}}
for h = 1, 5 do
  local hero = {uid = 100000 + h, name = "hero_" .. h, level = 30 + h, skills = {}, items = {},
                stats = {hp = 1200 + h, atk = 300, def = 150, spd = 98, crit = 12},
                pos = {x = h * 1.5, y = -h * 0.25}, online = true, exp = 12345.5 * h}
  for s = 1, 8 do hero.skills[s] = 1000 + s * h end
  for i = 1, 6 do hero.items[i] = {id = 5000 + i, count = i * 3, name = "item_" .. i} end
  state.heroes[h] = hero
end

local encode, decode = pb.encode, pb.decode
local jencode, jdecode = cjson.encode, cjson.decode
local bytes = encode("game.BattleState", state)
local json = jencode(state)
assert(decode("game.BattleState", bytes).heroes[5].items[6].name == "item_6")
assert(jdecode(json).heroes[5].items[6].name == "item_6")
return {
  pb_encode = function() return encode("game.BattleState", state) end,
  pb_decode = function() return decode("game.BattleState", bytes) end,
  cjson_encode = function() return jencode(state) end,
  cjson_decode = function() return jdecode(json) end,
  pb_size = #bytes, json_size = #json,
}
)lua";

// require looks in package.preload first, so the linked-in module is found without a file search.
// lua_setfield consumes the function, leaving package and preload for the final pop.
void Preload(lua_State* L, const char* name, lua_CFunction fn) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, fn);
    lua_setfield(L, -2, name);
    lua_pop(L, 2);
}

struct Fixture {
    lua_State* L = luaL_newstate();
    int funcs = 0;

    Fixture() {
        luaL_openlibs(L);
        Preload(L, "pb", luaopen_pb);
        Preload(L, "protoc", luaopen_protoc);
        Preload(L, "cjson", luaopen_cjson);
        // The size leaves out the terminating zero of the array. Whether loading or running fails,
        // the message is on top of the stack.
        if (luaL_loadbuffer(L, kSetup, sizeof kSetup - 1, "=bench") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            std::fprintf(stderr, "bench setup: %s\n", lua_tostring(L, -1));
            std::abort();
        }
        // The table returned by the script stays at this index until the state is closed, so other
        // code must leave the stack at this height.
        funcs = lua_gettop(L);
    }
    ~Fixture() { lua_close(L); }

    size_t size(const char* key) {
        lua_getfield(L, funcs, key);
        size_t n = (size_t)lua_tointeger(L, -1);
        lua_pop(L, 1);
        return n;
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

// Fetches the closure once and pushes a copy for each pass, since lua_pcall consumes what it
// calls. Results become garbage when popped, so collection work that falls inside the loop is
// timed too.
void Run(benchmark::State& state, const char* fn, const char* sizeKey) {
    Fixture& f = Shared();
    lua_State* L = f.L;
    lua_getfield(L, f.funcs, fn);
    int idx = lua_gettop(L);
    for (auto _ : state) {
        lua_pushvalue(L, idx);
        if (lua_pcall(L, 0, 1, 0) != 0) {
            // The message is still on the stack while it is read; the lua_settop below removes it.
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        lua_pop(L, 1);
    }
    // Drops the closure, and the error message if the loop broke off, leaving the table on top for
    // size().
    lua_settop(L, f.funcs);
    state.SetItemsProcessed((int64_t)state.iterations());
    // Bytes are counted in each format's own encoded size, so compare pb with cjson by items per
    // second.
    state.SetBytesProcessed((int64_t)(state.iterations() * f.size(sizeKey)));
}

void BM_PbEncode(benchmark::State& s) { Run(s, "pb_encode", "pb_size"); }
void BM_PbDecode(benchmark::State& s) { Run(s, "pb_decode", "pb_size"); }
void BM_CjsonEncode(benchmark::State& s) { Run(s, "cjson_encode", "json_size"); }
void BM_CjsonDecode(benchmark::State& s) { Run(s, "cjson_decode", "json_size"); }

BENCHMARK(BM_PbEncode);
BENCHMARK(BM_CjsonEncode);
BENCHMARK(BM_PbDecode);
BENCHMARK(BM_CjsonDecode);

}  // namespace
