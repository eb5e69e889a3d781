// brisvane lua FILE [ARG]...: runs a plain Lua file in a VM set up like the game's.
#include <cstdio>

#include "apps/brisvane/Command.h"
#include "engine/lua/LuaRunner.h"

namespace bv::app {

namespace {

int runLua(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: brisvane lua FILE [ARG]...\n");
        return kUsageError;
    }
    return RunLuaFile(args.front(), std::vector<std::string>(args.begin() + 1, args.end()));
}

const CommandRegistration kLua({"lua", "FILE [ARG]...",
                                "Run a Lua file with the game's libraries and bindings; exits with its status.", &runLua});

}  // namespace

}  // namespace bv::app
