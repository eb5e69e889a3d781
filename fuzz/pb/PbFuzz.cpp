// Feeds arbitrary bytes to pb.decode (with varied options, then re-encodes what decoded),
// to pb.load in a fresh state followed by decodes with the types it defined, and to
// slice.unpack formats. Lua errors are expected; crashes and sanitizer reports are not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "engine/lua/pb/pb.h"

namespace {

lua_State* g_L = nullptr;

const char kDriver[] = R"lua(
local schema = ...
local pb = require 'pb'
local slice = require 'pb.slice'
local buffer = require 'pb.buffer'
assert(pb.load(schema))
local types = {'t3.M', 't.Scalars', 't.Repeats', 't.Inner', 't.Defaults', 't3.MX'}
local options = {
  {'enum_as_name', 'enum_as_value'},
  {'int64_as_number', 'int64_as_string', 'int64_as_hexstring'},
  {'auto_default_values', 'no_default_values', 'use_default_values', 'use_default_metatable'},
  {'no_decode_default_message', 'decode_default_message'},
  {'no_decode_default_array', 'decode_default_array'},
  {'no_encode_order', 'encode_order'},
}
return function(op, data)
  local kind = op % 8
  if kind < 6 then
    local sel = math.floor(op / 8)
    for i, group in ipairs(options) do
      pb.option(group[sel % #group + 1])
      sel = math.floor(sel / #group)
    end
    local T = types[kind + 1]
    local ok, t = pcall(pb.decode, T, data)
    if ok then
      local ok2, bytes = pcall(pb.encode, T, t)
      if ok2 then assert(pcall(pb.decode, T, bytes)) end
    end
    pcall(pb.unpack, T, data)
  elseif kind == 6 then
    local saved = pb.state(nil)
    local ok = pb.load(data)
    for name, _, k in pb.types() do
      if k ~= 'enum' then
        local good, t = pcall(pb.decode, name, data)
        if good then pcall(pb.encode, name, t) end
        pcall(pb.defaults, name)
      end
      for _ in pb.fields(name) do end
    end
    pb.state(saved)
  else
    local n = (data:byte(1) or 0) % 8
    local fmt = data:sub(2, 1 + n)
    local s = slice.new(data:sub(2 + n))
    pcall(s.unpack, s, fmt, 1, -1, 2)
    pcall(s.enter, s)
    pcall(s.unpack, s, 'vsdq')
    pcall(buffer.pack, fmt, 1, 'x', 2)
  end
end
)lua";

void Preload(lua_State* L, const char* name, lua_CFunction fn) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, fn);
    lua_setfield(L, -2, name);
    lua_pop(L, 2);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::ifstream in(BV_FUZZ_SCHEMA, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string schema = ss.str();
    g_L = luaL_newstate();
    luaL_openlibs(g_L);
    Preload(g_L, "pb", luaopen_pb);
    Preload(g_L, "pb.buffer", luaopen_pb_buffer);
    Preload(g_L, "pb.slice", luaopen_pb_slice);
    if (luaL_loadbuffer(g_L, kDriver, sizeof kDriver - 1, "=driver") != 0) std::abort();
    lua_pushlstring(g_L, schema.data(), schema.size());
    if (lua_pcall(g_L, 1, 1, 0) != 0) {
        std::fprintf(stderr, "fuzz driver: %s\n", lua_tostring(g_L, -1));
        std::abort();
    }
    lua_setglobal(g_L, "run");
    // NOTE: LuaJIT's own allocator is not scanned by the leak checker, so memory held only
    // by Lua userdata looks leaked at exit unless the state is closed first.
    std::atexit([] { lua_close(g_L); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    lua_getglobal(g_L, "run");
    lua_pushinteger(g_L, data[0]);
    lua_pushlstring(g_L, (const char*)data + 1, size - 1);
    if (lua_pcall(g_L, 2, 0, 0) != 0) {
        // Only the driver's own assertion (re-encoded bytes must decode) is a finding.
        std::fprintf(stderr, "fuzz driver error: %s\n", lua_tostring(g_L, -1));
        std::abort();
    }
    lua_settop(g_L, 0);
    // States, buffers and slices free their C++ memory in __gc; collect now so the
    // leak checker does not see them as leaks of this input.
    lua_gc(g_L, LUA_GCCOLLECT, 0);
    return 0;
}
