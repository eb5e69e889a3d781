#pragma once
// Finds script files in registered script packages. A path "Dir/Sub/Name" is the entry
// "Name.lua.bytes" of the package registered as "lua_dir_sub" ("lua" when there is no directory);
// the bytes pass through the decipher hook (when set) before they are compiled.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bv {

struct LuaScriptLocation {
    std::string package;  // registration key, e.g. "lua_game_login"
    std::string entry;    // e.g. "LoginView.lua.bytes"
    bool operator==(const LuaScriptLocation&) const = default;
};

// Pure name mapping; nullopt for an empty file part ("Dir/").
std::optional<LuaScriptLocation> MapScriptPath(std::string_view path);
// require names: dots separate directories unless the name already has a slash or ends in ".lua".
std::string RequireNameToPath(std::string_view moduleName);
// Registration key of a package file: "lua*.unity3d" (case-sensitive prefix) lower-cased without
// the extension; nullopt for anything else ("Lua_x.unity3d", "ui_main.unity3d").
std::optional<std::string> ScriptPackageKey(std::string_view packageFileName);

// One script package: a directory or a content package serves its entries by name.
class ScriptSource {
public:
    virtual ~ScriptSource() = default;
    virtual std::optional<std::string> read(const std::string& entryName) = 0;
};

// Entries as files of one directory. With plainFiles, the entry "Name.lua.bytes" is served from
// the source file "Name.lua" (a working copy of scripts rather than a packed folder).
class DirectoryScriptSource : public ScriptSource {
public:
    explicit DirectoryScriptSource(std::filesystem::path dir, bool plainFiles = false)
        : m_Dir(std::move(dir)), m_PlainFiles(plainFiles) {}
    std::optional<std::string> read(const std::string& entryName) override;

private:
    std::filesystem::path m_Dir;
    bool m_PlainFiles;
};

class LuaScriptLoader {
public:
    // Turns stored bytes into script text; may throw (the load of that file then fails).
    using Decipher = std::function<std::string(std::string bytes, const std::string& fileName)>;

    void addPackage(const std::string& key, std::shared_ptr<ScriptSource> source);
    void removePackage(const std::string& key);
    bool hasPackage(const std::string& key) const { return m_Packages.count(key) != 0; }
    void clearPackages() { m_Packages.clear(); }
    void setDecipher(Decipher decipher) { m_Decipher = std::move(decipher); }

    // The script text of a path, or nullopt with the reason in error.
    std::optional<std::string> readFile(std::string_view path, std::string* error = nullptr) const;

private:
    std::map<std::string, std::shared_ptr<ScriptSource>> m_Packages;
    Decipher m_Decipher;
};

}  // namespace bv
