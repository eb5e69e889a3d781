// The "protoc" module: compiles .proto text for pb.load. The class surface is a short Lua
// chunk over one native function, which does all parsing through libprotoc.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include "engine/lua/pb/pb.h"
#include "engine/lua/protoc/ProtoCompiler.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// compile(name, text|nil, paths, include_imports, allow_unknown) -> set, file | nil, message
int Lprotoc_compile(lua_State* L) {
    std::string name = luaL_checkstring(L, 1);
    bv::protoc::ProtoCompiler compiler;
    // Without text the name is looked up on the search paths, which is how compilefile and
    // parsefile work.
    if (!lua_isnoneornil(L, 2)) {
        size_t len;
        const char* text = luaL_checklstring(L, 2, &len);
        compiler.addSource(name, std::string(text, len));
    }
    std::vector<std::string> paths;
    if (lua_istable(L, 3)) {
        // Reads the array up to the first nil, so entries behind a hole are not seen. Entries that
        // are neither strings nor numbers are skipped.
        for (int i = 1;; ++i) {
            lua_rawgeti(L, 3, i);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            if (const char* p = lua_tostring(L, -1)) paths.emplace_back(p);
            lua_pop(L, 1);
        }
    }
    compiler.setPaths(std::move(paths));
    compiler.setIncludeImports(lua_toboolean(L, 4));
    compiler.setAllowUnknown(lua_toboolean(L, 5));
    bv::protoc::ProtoCompiler::Result r = compiler.compile(name);
    // Compile errors are returned rather than raised, so that run() in the Lua chunk can raise
    // them with its own level.
    if (!r.ok) {
        lua_pushnil(L);
        lua_pushlstring(L, r.error.data(), r.error.size());
        return 2;
    }
    lua_pushlstring(L, r.set.data(), r.set.size());
    lua_pushlstring(L, r.file.data(), r.file.size());
    return 2;
}

// The descriptor.proto schema, so scripts can decode what parse() returns.
int Lprotoc_descriptor_set(lua_State* L) {
    // descriptor.proto has no imports, so a set with this one file is complete.
    google::protobuf::FileDescriptorSet set;
    google::protobuf::FileDescriptorProto::descriptor()->file()->CopyTo(set.add_file());
    std::string bytes;
    set.SerializeToString(&bytes);
    lua_pushlstring(L, bytes.data(), bytes.size());
    return 1;
}

// The chunk gets the native functions as its argument. Methods called on Parser itself work on a
// new instance, so the shared class table collects no paths or loaded files. run() raises at level
// 3, which skips run and the method to blame the method's caller. Setting either unknown_import or
// unknown_type allows both kinds. The chunk ends with Parser.reload(), which puts the descriptor
// schema into pb; decodeFile loads it again if the type has gone missing since. reset() restores
// the paths but leaves include_imports and the unknown flags alone.
const char kClassSource[] = R"lua(
local native = ...
local pb = require "pb"

local Parser = {}
Parser.__index = Parser

local DEFAULT_NAME = "<input>"

function Parser.new()
  local self = setmetatable({}, Parser)
  self:reset()
  return self
end

function Parser.reload()
  local ok, pos = pb.load(native.descriptor_set())
  if not ok then error("load failed at offset " .. tostring(pos)) end
  return true
end

local function instance(self)
  if self == Parser then return Parser.new() end
  return self
end

function Parser:reset()
  self = instance(self)
  self.loaded = {}
  self.typemap = {}
  self.paths = { "", "." }
  return self
end

function Parser:addpath(dir)
  self = instance(self)
  self.paths[#self.paths + 1] = dir
end

local function run(self, name, text)
  local allow = self.unknown_import or self.unknown_type
  local set, file = native.compile(name, text, self.paths, self.include_imports, allow and true or false)
  if not set then error(file, 3) end
  return set, file
end

function Parser:compile(text, name)
  self = instance(self)
  name = name or DEFAULT_NAME
  local set = run(self, name, text)
  self.loaded[name] = true
  return set
end

function Parser:compilefile(name)
  self = instance(self)
  local set = run(self, name, nil)
  self.loaded[name] = true
  return set
end

local function decodeFile(file)
  if not pb.type ".google.protobuf.FileDescriptorProto" then Parser.reload() end
  return pb.decode(".google.protobuf.FileDescriptorProto", file)
end

function Parser:parse(text, name)
  self = instance(self)
  name = name or DEFAULT_NAME
  local _, file = run(self, name, text)
  local info = decodeFile(file)
  self.loaded[name] = info
  return info
end

function Parser:parsefile(name)
  self = instance(self)
  local _, file = run(self, name, nil)
  local info = decodeFile(file)
  self.loaded[name] = info
  return info
end

local function load(set)
  local ok, pos = pb.load(set)
  if not ok then error("load failed at offset " .. tostring(pos), 3) end
  return true, pos
end

function Parser:load(text, name)
  self = instance(self)
  return load(self:compile(text, name))
end

function Parser:loadfile(name)
  self = instance(self)
  return load(self:compilefile(name))
end

Parser.reload()
return Parser
)lua";

}  // namespace

extern "C" int luaopen_protoc(lua_State* L) {
    // The length leaves out the literal's closing zero byte. The "=" makes Lua show the chunk name
    // as plain "protoc" in messages.
    if (luaL_loadbuffer(L, kClassSource, sizeof kClassSource - 1, "=protoc") != 0) return lua_error(L);
    lua_newtable(L);
    lua_pushcfunction(L, Lprotoc_compile);
    lua_setfield(L, -2, "compile");
    lua_pushcfunction(L, Lprotoc_descriptor_set);
    lua_setfield(L, -2, "descriptor_set");
    // Runs the chunk with the native table as its one argument, so the table never becomes a
    // global. The chunk requires "pb", which must be loadable by now, and any error it raises
    // passes on to the opener's caller.
    lua_call(L, 1, 1);
    return 1;
}
