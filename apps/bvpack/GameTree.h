#pragma once
// A game's source tree read into the packages it makes: one package per asset directory under
// ResourcesDynamic/, script packages from Lua/, each asset already in its entry form (type and
// bytes), with the asset references that make one package depend on another; plus the files
// the app package ships outside packages (start scenes, Resources/) and the build settings.
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace bv::pack {

struct SourceAsset {
    std::string name;        // entry name in the package ("btn.png", "LoginView.lua.bytes")
    std::string type;        // loader type ("Sprite", "TextAsset", ...)
    std::string assetPath;   // path as content names it ("ResourcesDynamic/UI/btn.png", "Lua/Main.lua")
    std::string sourceFile;  // where it came from, for messages
    std::vector<uint8_t> bytes;
    bool isScript = false;
};

struct SourcePackage {
    std::string name;  // "resourcesdynamic_ui_common.unity3d", "lua_game_login.unity3d"
    std::vector<SourceAsset> assets;          // by name
    std::set<std::string> dependencies;      // direct, other packages
};

struct ShippedFile {
    std::string entry;  // path inside the app package's assets/ folder
    std::filesystem::path file;
};

class GameTree {
public:
    using Warn = std::function<void(const std::string&)>;

    // Throws ToolError for anything that would make a broken build: a missing directory, an
    // unreadable file, broken JSON (file, line and column), an image or sound that does not
    // decode, two assets of one name in a package, a path the resource manager cannot address.
    static GameTree Scan(const std::filesystem::path& gameDir, const Warn& warn);

    const std::vector<SourcePackage>& packages() const { return m_Packages; }
    const std::vector<ShippedFile>& shipped() const { return m_Shipped; }
    // GAME_DIR/BuildSettings.json as an object.
    const nlohmann::json& settings() const { return m_Settings; }

private:
    void scanAssets(const std::filesystem::path& gameDir);
    void readJsonAsset(SourceAsset& asset, const std::string& ext, const std::string& dir, const std::string& package);
    void scanScripts(const std::filesystem::path& gameDir, const Warn& warn);
    void scanShipped(const std::filesystem::path& gameDir);
    void packScene(const std::filesystem::path& file, const std::string& entry, std::vector<uint8_t> bytes);
    void resolveDependencies(const Warn& warn);
    SourcePackage& packageNamed(const std::string& name);

    std::vector<SourcePackage> m_Packages;
    std::vector<ShippedFile> m_Shipped;
    nlohmann::json m_Settings;
    struct Reference {
        std::string package;  // of the referring asset
        std::string from;     // its source file
        std::string path;     // the string that names another asset
    };
    std::vector<Reference> m_References;
};

// Parses JSON, turning a syntax error into "<file>: line L, column C: <reason>".
nlohmann::json ParseJsonFile(const std::string& text, const std::string& file);
// Reads a template or scene ("ObjectTemplate" or "Scene") as the player does, with every component
// type of the game: an unknown type or a field of the wrong type is a ToolError with the file,
// JSON path and reason.
void CheckComponents(const std::string& type, const std::string& text, const std::string& file);
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& file);
// The sprite fields (pivot, border, pixelsPerUnit) of a PNG's sidecar (NAME.png.json), empty
// without one; sets *sprite from its "sprite" field. Throws ToolError for unknown or bad fields.
nlohmann::json ReadImageSidecar(const std::filesystem::path& png, bool* sprite = nullptr);

}  // namespace bv::pack
