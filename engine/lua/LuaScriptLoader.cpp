/*
 * Resolves a script path to the text of one package entry. readFile maps the path to a package key
 * and an entry name, asks the registered source for that entry and runs the decipher hook over the
 * bytes when one is set. Keys are built in lower case while entry names keep their case, and
 * addPackage stores a key as given, so it has to be registered in the form MapScriptPath produces.
 */
#include "engine/lua/LuaScriptLoader.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace bv {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, which a plain char may hold, hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

// "/Game/Login/LoginView" gives package "lua_game_login" and entry "LoginView.lua.bytes";
// "Main.lua" has no directory and gives "lua" and "Main.lua.bytes".
std::optional<LuaScriptLocation> MapScriptPath(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.rfind('/');
    std::string_view dir = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (file.empty()) return std::nullopt;
    LuaScriptLocation loc;
    if (dir.empty()) {
        loc.package = "lua";
    } else {
        std::string d = lower(dir);
        std::replace(d.begin(), d.end(), '/', '_');
        loc.package = "lua_" + d;
    }
    loc.entry = std::string(file);
    if (!endsWith(file, ".lua")) loc.entry += ".lua";
    loc.entry += ".bytes";
    return loc;
}

std::string RequireNameToPath(std::string_view moduleName) {
    std::string path(moduleName);
    // "game.login.View" becomes "game/login/View", while "View.lua" is left alone so that its dot
    // is not taken for a separator.
    if (path.find('/') == std::string::npos && !endsWith(path, ".lua")) std::replace(path.begin(), path.end(), '.', '/');
    return path;
}

std::optional<std::string> ScriptPackageKey(std::string_view packageFileName) {
    constexpr std::string_view ext = ".unity3d";
    // "lua_Game_Login.unity3d" yields "lua_game_login", the form MapScriptPath builds. The
    // extension is compared case-sensitively too.
    if (!endsWith(packageFileName, ext) || packageFileName.substr(0, 3) != "lua") return std::nullopt;
    return lower(packageFileName.substr(0, packageFileName.size() - ext.size()));
}

std::optional<std::string> DirectoryScriptSource::read(const std::string& entryName) {
    // Entries are plain file names; anything that could leave the directory is not an entry.
    if (entryName.empty() || entryName.find('/') != std::string::npos || entryName.find('\\') != std::string::npos ||
        entryName == "." || entryName == "..")
        return std::nullopt;
    std::string file = entryName;
    // Dropping the six characters of ".bytes" turns "View.lua.bytes" into "View.lua".
    if (m_PlainFiles && endsWith(file, ".bytes")) file.resize(file.size() - 6);
    std::ifstream in(m_Dir / file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void LuaScriptLoader::addPackage(const std::string& key, std::shared_ptr<ScriptSource> source) {
    // Adding a key that is already registered replaces its source.
    m_Packages[key] = std::move(source);
}

void LuaScriptLoader::removePackage(const std::string& key) { m_Packages.erase(key); }

std::optional<std::string> LuaScriptLoader::readFile(std::string_view path, std::string* error) const {
    // Callers may pass no error string; the nullopt lets each failed step report and return in one
    // statement.
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    auto loc = MapScriptPath(path);
    if (!loc) return fail("'" + std::string(path) + "' is not a script path");
    auto it = m_Packages.find(loc->package);
    if (it == m_Packages.end()) return fail("script package '" + loc->package + "' is not registered");
    auto bytes = it->second->read(loc->entry);
    if (!bytes) return fail("entry '" + loc->entry + "' is not in script package '" + loc->package + "'");
    if (!m_Decipher) return bytes;
    // An exception from the hook becomes a failed read like the others. The hook is given the path
    // as requested, not the entry name.
    try {
        return m_Decipher(std::move(*bytes), std::string(path));
    } catch (const std::exception& e) {
        return fail("cannot decipher '" + std::string(path) + "': " + e.what());
    }
}

}  // namespace bv
