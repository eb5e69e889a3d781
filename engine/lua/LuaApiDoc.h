#pragma once
// Writes the binder's metadata as a Lua language-server annotation file (---@class, ---@field,
// ---@param, ---@return, ---@enum), so editors know every exported class.
#include <string>
#include <vector>

namespace bv {

class LuaBindingSet;

std::string LuaApiAnnotations(const std::vector<const LuaBindingSet*>& sets);

}  // namespace bv
