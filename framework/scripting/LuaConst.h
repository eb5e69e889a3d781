#pragma once
// Settings the binding layer reads while the VM is set up. The directory settings serve an
// editor's file mode only; at run time scripts always come from script packages.
#include <string>

namespace bv::fw {

struct LuaConst {
    static inline bool openLuaSocket = true;
    static inline bool openLuaDebugger = false;
    // Script source folders of the file mode, under the data path and the persistent path.
    static inline std::string luaDir = "/Lua";
    static inline std::string toluaDir = "/ToLua/Lua";
    static inline std::string osDir = "/Lua";
    static inline std::string luaResDir = "/Lua";
    static inline std::string zbsDir = "lualibs";
};

}  // namespace bv::fw
