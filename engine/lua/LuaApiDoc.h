#pragma once
// Writes the binder's metadata as a Lua language-server annotation file (---@class, ---@field,
// ---@param, ---@return, ---@enum), so editors know every exported class.
#include <string>
#include <vector>

namespace bv {

class LuaBindingSet;

std::string LuaApiAnnotations(const std::vector<const LuaBindingSet*>& sets);

// Writes text to path unless the file already holds it (so the build does not redo its
// dependants); 0 on success, 1 with a message on stderr naming tool otherwise.
int WriteLuaApiFile(const char* tool, const std::string& path, const std::string& text);

}  // namespace bv
