#pragma once
// `brisvane lua FILE [ARG]...`: runs a plain Lua file in a VM set up like the game's (standard and
// native libraries, the engine bindings, the start-up script), with the usual global arg.
#include <string>
#include <vector>

namespace bv {

class LuaState;

// Standard libraries, native libraries, engine bindings and the start-up script.
bool LuaSetUpVm(LuaState& state);

// Returns the script's exit status: 0 when it ran to the end, 1 on an error (message with
// traceback on stderr); os.exit(code) ends the process with that code.
int RunLuaFile(const std::string& path, const std::vector<std::string>& args);

}  // namespace bv
