#pragma once
// Supplies script files to the binding layer from registered script packages and deciphers them
// one at a time in the EncryptLua mode. Constructing one makes it the current loader.
#include <memory>
#include <optional>
#include <string>

#include "engine/lua/LuaScriptLoader.h"

namespace bv {
class AssetBundle;
}

namespace bv::fw {

class LuaLoader : public LuaScriptLoader {
public:
    LuaLoader();
    ~LuaLoader();
    LuaLoader(const LuaLoader&) = delete;
    LuaLoader& operator=(const LuaLoader&) = delete;

    static LuaLoader* Current();

    // true: scripts come from registered script packages (always, at run time).
    bool beZip = true;

    // Registers a loaded content package as the search package key ("lua", "lua_game_login").
    void AddSearchBundle(const std::string& key, std::shared_ptr<AssetBundle> bundle);

    // The script bytes of a path, deciphered when AppConst.EncryptMode is EncryptLua; nullopt
    // (reason in error) when the package or entry is missing or the bytes do not decipher.
    std::optional<std::string> ReadFile(const std::string& fileName, std::string* error = nullptr) const;

    // The EncryptLua rule on stored bytes; throws the cipher's error.
    static std::string Decipher(std::string bytes);
};

}  // namespace bv::fw
