/*
 * Joins script package lookup to the framework's cipher: bundles become script sources, and the
 * hook set at construction deciphers the bytes read from them.
 */
#include "framework/scripting/LuaLoader.h"

#include "engine/content/AssetBundle.h"
#include "framework/core/AppConst.h"
#include "framework/resources/CipherKeys.h"
#include "framework/resources/CryptUtil.h"
#include "framework/scripting/BundleScriptSource.h"

namespace bv::fw {

namespace {
LuaLoader* g_Current = nullptr;
}

LuaLoader::LuaLoader() {
    // The mode is read per file, so a switch made before a script loads takes effect for it.
    setDecipher([](std::string bytes, const std::string&) { return Decipher(std::move(bytes)); });
    g_Current = this;
}

LuaLoader::~LuaLoader() {
    // A loader constructed later may already hold the slot, and destroying the older one must not
    // clear it.
    if (g_Current == this) g_Current = nullptr;
}

LuaLoader* LuaLoader::Current() { return g_Current; }

void LuaLoader::AddSearchBundle(const std::string& key, std::shared_ptr<AssetBundle> bundle) {
    addPackage(key, std::make_shared<BundleScriptSource>(std::move(bundle)));
}

std::optional<std::string> LuaLoader::ReadFile(const std::string& fileName, std::string* error) const {
    return readFile(fileName, error);
}

std::string LuaLoader::Decipher(std::string bytes) {
    // In every other mode the stored bytes are already the script and pass through unchanged.
    if (AppConst::EncryptMode != AppConst::BundleEncryptMode::EncryptLua) return bytes;
    auto plain = CryptUtil::Decrypt({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                                    GetCipherKeys().passPhrase);
    // Copies by range, so zero bytes inside the deciphered data do not cut the script short.
    return std::string(plain.begin(), plain.end());
}

}  // namespace bv::fw
