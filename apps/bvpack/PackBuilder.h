#pragma once
// `bvpack build`: a game source tree into packages, the manifest package, files.txt, the app
// package and the patch-server folder. Everything is written into a temporary folder beside
// OUT that replaces OUT only when complete, so a failed build never leaves a usable-looking OUT.
#include <filesystem>
#include <optional>
#include <string>

#include "apps/bvpack/PackKeys.h"

namespace bv::pack {

class CommandLine;

enum class EncryptMode { None, Lua, All };

struct BuildSummary {
    int bundleVersion = 0;
    int packages = 0;
    int changedFiles = 0;
};

class PackBuilder {
public:
    static int Run(const std::vector<std::string>& args);
    // "none"/"lua"/"all" and the build-settings spellings ("None", "EncryptLua", "EncryptAll", 0..2).
    static std::optional<EncryptMode> ParseMode(const std::string& text);
    static const char* SettingsName(EncryptMode mode);
};

}  // namespace bv::pack
