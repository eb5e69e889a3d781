/*
 * Reads a game directory into packages held in memory, stopping with a ToolError at content it
 * cannot accept. Scan loads the build settings, then walks the asset, script and scene folders; an
 * accepted file becomes a SourceAsset, which packageNamed files under the package its folder
 * names. readJsonAsset also saves the strings of typed documents in m_References. Only when the
 * folders are read and the packages sorted does resolveDependencies match those strings to asset
 * paths. Boot scenes and Resources files go to m_Shipped instead of a package.
 */
#include "apps/bvpack/GameTree.h"

#include "engine/lua/LuaState.h"

#include <algorithm>
#include <fstream>

#include <lua.hpp>
#include <map>

#include "apps/bvpack/MotionAssets.h"
#include "apps/bvpack/SpriteAtlasBuilder.h"
#include "apps/bvpack/ToolError.h"
#include "engine/audio/AudioClip.h"
#include "framework/effects/EffectPack.h"
#include "engine/content/Material.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/ObjectTemplateNode.h"
#include "engine/content/SceneAsset.h"
#include "engine/core/Log.h"
#include "framework/core/boot/BootComponentTypes.h"
#include "engine/render/Font.h"
#include "engine/render/GlbMesh.h"
#include "engine/render/Texture2D.h"
#include "engine/content/AssetBundleService.h"
#include "framework/core/Util.h"

namespace bv::pack {

namespace fs = std::filesystem;

namespace {

const char* kAssetRoot = "ResourcesDynamic";
const char* kScriptRoot = "Lua";

std::string Lower(std::string s) {
    // The cast matters for bytes above 127: tolower is undefined for a negative char.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The extension runs from the last dot and is lower-cased with the dot kept, so "btn.PNG" gives
// ".png" and "a.png.json" gives ".json". A name without a dot gives an empty string.
std::string Ext(const std::string& name) {
    auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : Lower(name.substr(dot));
}

bool IsHidden(const fs::path& p) { return !p.filename().empty() && p.filename().string()[0] == '.'; }

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Files of a directory tree in a stable order, hidden files and folders left out.
std::vector<fs::path> FilesUnder(const fs::path& root) {
    std::vector<fs::path> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(root, ec), end;
    if (ec) throw ToolError(root.string() + ": " + ec.message());
    for (; it != end; it.increment(ec)) {
        if (ec) throw ToolError(root.string() + ": " + ec.message());
        if (IsHidden(it->path())) {
            // Skipping the folder entry alone is not enough: the walk would still go down into it
            // and list its files, whose own names need not start with a dot.
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files.push_back(it->path());
    }
    // A failed increment also turns the iterator into the end iterator, so the loop simply stops;
    // this check after it is what reports the error.
    if (ec) throw ToolError(root.string() + ": " + ec.message());
    // Directory iteration has no defined order. Sorting makes repeated builds of the same tree
    // visit files, and report problems, in the same sequence.
    std::sort(files.begin(), files.end());
    return files;
}

// Works on the path text alone and yields '/' as the separator on every platform, which the folder
// splitting and the asset paths below depend on.
std::string Relative(const fs::path& file, const fs::path& base) { return file.lexically_relative(base).generic_string(); }

// Package names become lines of files.txt, whose fields are split at '|': such a name would
// make an index that no boot can read.
void CheckFolderNames(const fs::path& file, const std::string& dir) {
    if (dir.find_first_of("|\n\r") != std::string::npos)
        throw ToolError(file.parent_path().string() + ": folder names cannot contain '|' or line breaks (they name packages in files.txt)");
}

// Gathers string values at any depth; object keys are not collected. The recursion follows the
// nesting of the document, and readJsonAsset calls this only after CheckJsonDepth has accepted the
// text.
void CollectStrings(const nlohmann::json& j, std::vector<std::string>& out) {
    if (j.is_string()) {
        out.push_back(j.get<std::string>());
    } else if (j.is_structured()) {
        for (const auto& v : j) CollectStrings(v, out);
    }
}

// The loader type of a JSON document by its extension or, for .json, its "type" field.
std::string JsonType(const std::string& ext, const nlohmann::json& doc, const std::string& file) {
    static const std::map<std::string, std::string> byExt = {
        {".prefab", "ObjectTemplate"}, {".unity", "Scene"},       {".mat", "Material"},
        {".shader", "Shader"},         {".effect", "EffectPack"}, {".tween", "TweenPack"},
    };
    static const std::set<std::string> typed = {"ObjectTemplate", "Scene", "Material", "Shader", "EffectPack", "TweenPack"};
    // A missing or non-string "type" counts as undeclared, and a document that is not an object is
    // never asked for the field.
    std::string declared = doc.is_object() && doc.contains("type") && doc["type"].is_string() ? doc["type"].get<std::string>() : "";
    if (auto it = byExt.find(ext); it != byExt.end()) {
        // Only templates and scenes are held to their declared type. For the other listed
        // extensions the extension decides and a differing "type" is ignored.
        if ((it->second == "ObjectTemplate" || it->second == "Scene") && !declared.empty() && declared != it->second)
            throw ToolError(file + ": a " + ext + " file holds a " + it->second + ", not a " + declared);
        return it->second;
    }
    // Any other declared type, "Language" included, ends as TextAsset; readJsonAsset looks for
    // language tables itself.
    return typed.count(declared) ? declared : "TextAsset";
}

// A language table authored as JSON ({"type": "Language", "texts": {"KEY": "text"}}) in the
// line format the localization reads: "KEY,text", line feeds in texts written as "\\n".
std::vector<uint8_t> LanguageLines(const nlohmann::json& doc, const std::string& file) {
    if (!doc.contains("texts") || !doc["texts"].is_object()) throw ToolError(file + ": a Language file needs a \"texts\" object");
    std::string out;
    for (auto& [key, value] : doc["texts"].items()) {
        // The output has one "KEY,text" line per entry, so a comma or line break inside a key
        // would move the point where the line splits.
        if (key.empty() || key.find_first_of(",\r\n") != std::string::npos || key.rfind("//", 0) == 0)
            throw ToolError(file + ": text key '" + key + "' cannot be empty, hold a comma or line break, or start with //");
        if (!value.is_string() || value.get<std::string>().empty())
            throw ToolError(file + ": text of '" + key + "' must be a non-empty string");
        std::string text;
        // A line feed becomes the two characters backslash and n, and carriage returns are
        // dropped. Key K with the text A, CR, LF, B therefore stays on one line: K, a comma, A,
        // backslash, n, B.
        for (char c : value.get<std::string>()) {
            if (c == '\n') text += "\\n";
            else if (c != '\r') text += c;
        }
        out += key + "," + text + "\n";
    }
    return {out.begin(), out.end()};
}

// A PNG becomes a sprite over the whole image unless its sidecar says otherwise.
void MakeImageAsset(SourceAsset& asset, const fs::path& file) {
    std::string error;
    // The decoded picture is thrown away; decoding only proves that the file is readable, and the
    // PNG bytes themselves go into the entry.
    if (!Texture2D::DecodePNG(asset.bytes, asset.name, &error)) throw ToolError(file.string() + ": not a readable PNG: " + error);
    bool sprite = true;
    nlohmann::json meta = ReadImageSidecar(file, &sprite);
    if (sprite) {
        asset.type = "Sprite";
        asset.bytes = EncodeSpriteEntry(meta, asset.bytes);
    } else {
        asset.type = "Texture2D";
        // A plain texture stays a bare PNG unless it has settings to carry.
        if (!meta.empty()) asset.bytes = EncodeSpriteEntry(meta, asset.bytes);
    }
}

// Compiles (without running) a script, so a syntax error stops the build with its line
// instead of surfacing on a device.
void CheckLuaSyntax(const SourceAsset& script) {
    // The deleter closes the Lua state on every way out, including the throws below.
    std::unique_ptr<lua_State, void (*)(lua_State*)> L(luaL_newstate(), lua_close);
    if (!L) throw ToolError("cannot start Lua to check " + script.sourceFile);
    // The leading "@" tells Lua that the chunk name is a file name, so its messages start with the
    // file and line.
    std::string chunk = "@" + script.sourceFile;
    if (luaL_loadbuffer(L.get(), reinterpret_cast<const char*>(script.bytes.data()), script.bytes.size(), chunk.c_str()) != 0) {
        // The message belongs to the Lua state, so it is copied into the exception before
        // unwinding closes that state. lua_tostring may return null, in which case the file name
        // stands in.
        const char* why = lua_tostring(L.get(), -1);
        throw ToolError(std::string("Lua syntax error: ") + (why ? why : script.sourceFile));
    }
}

}  // namespace

nlohmann::json ReadImageSidecar(const fs::path& png, bool* sprite) {
    nlohmann::json meta = nlohmann::json::object();
    // The suffix is added to the full name, so btn.png has the sidecar btn.png.json. Without that
    // file the result is an empty object and *sprite keeps the value the caller gave it.
    fs::path sidecar = png.string() + ".json";
    if (!fs::is_regular_file(sidecar)) return meta;
    nlohmann::json side = ParseJsonFile(Text(ReadWholeFile(sidecar)), sidecar.string());
    if (!side.is_object()) throw ToolError(sidecar.string() + ": expected a JSON object");
    auto numbers = [](const nlohmann::json& v, size_t n) {
        return v.is_array() && v.size() == n && std::all_of(v.begin(), v.end(), [](auto& x) { return x.is_number(); });
    };
    // "sprite" only sets the output flag and is not copied to meta, so a sidecar holding just
    // {"sprite": false} returns an empty object and MakeImageAsset leaves the PNG bytes bare. A
    // known field of the wrong shape, such as a pivot with one number, falls through to the last
    // branch and is reported there.
    for (auto& [key, value] : side.items()) {
        if (key == "sprite" && value.is_boolean()) {
            if (sprite) *sprite = value.get<bool>();
        } else if ((key == "pivot" && numbers(value, 2)) || (key == "border" && numbers(value, 4)) ||
                   (key == "pixelsPerUnit" && value.is_number() && value.get<double>() > 0)) {
            meta[key] = value;
        } else if (key == "wrapMode" || key == "wrapModeU" || key == "wrapModeV") {
            if (!value.is_string() || !ParseTextureWrapMode(value.get<std::string>()))
                throw ToolError(sidecar.string() + ": " + key + " " + value.dump() + " is not Repeat, Clamp or Mirror");
            meta[key] = value;
        } else {
            throw ToolError(sidecar.string() + ": bad or unknown field '" + key +
                            "' (sprite: bool, pivot: [x, y], border: [l, b, r, t], pixelsPerUnit: > 0, "
                            "wrapMode/wrapModeU/wrapModeV: Repeat, Clamp or Mirror)");
        }
    }
    return meta;
}

std::vector<uint8_t> ReadWholeFile(const fs::path& file) {
    // Binary mode keeps the bytes exact; text mode would translate line endings on some platforms
    // and damage images and sounds.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ToolError(file.string() + ": cannot be read");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ToolError(file.string() + ": read failed");
    return bytes;
}

nlohmann::json ParseJsonFile(const std::string& text, const std::string& file) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        size_t offset = std::min<size_t>(e.byte, text.size()), line = 1, column = 1;
        for (size_t i = 0; i + 1 < offset; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        // Keeps only the part after the last ": ", since the parser's own prefix repeats a
        // position already given above.
        if (auto colon = what.rfind(": "); colon != std::string::npos) what = what.substr(colon + 2);
        throw ToolError(file + ": line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what);
    }
}

// Finds a package by exact name or appends an empty one. The returned reference holds only until
// another package is added, because growing the vector may move its elements, so callers use it at
// once.
SourcePackage& GameTree::packageNamed(const std::string& name) {
    for (auto& p : m_Packages)
        if (p.name == name) return p;
    m_Packages.push_back({name, {}, {}});
    return m_Packages.back();
}

GameTree GameTree::Scan(const fs::path& gameDir, const Warn& warn) {
    std::error_code ec;
    if (!fs::is_directory(gameDir, ec)) throw ToolError(gameDir.string() + ": no such game directory");
    GameTree tree;
    fs::path settingsFile = gameDir / "BuildSettings.json";
    if (!fs::is_regular_file(settingsFile, ec)) throw ToolError(settingsFile.string() + ": missing build settings file");
    tree.m_Settings = ParseJsonFile(Text(ReadWholeFile(settingsFile)), settingsFile.string());
    if (!tree.m_Settings.is_object()) throw ToolError(settingsFile.string() + ": expected a JSON object");

    tree.scanAssets(gameDir);
    tree.scanScripts(gameDir, warn);
    tree.scanShipped(gameDir);
    // Shipped files alone do not satisfy this check. A Lua folder does, even an empty one, because
    // scanScripts then adds the start-up script to the root package.
    if (tree.m_Packages.empty()) throw ToolError(gameDir.string() + ": no " + kAssetRoot + "/ or " + kScriptRoot + "/ content to pack");
    for (auto& p : tree.m_Packages) {
        std::sort(p.assets.begin(), p.assets.end(), [](auto& a, auto& b) { return a.name < b.name; });
        // After sorting, equal names are neighbours, so comparing each asset with the one before
        // is enough. Clashes can come from different folders: Lua/Game/UI and Lua/Game_UI both map
        // to lua_game_ui.unity3d.
        for (size_t i = 1; i < p.assets.size(); ++i) {
            if (p.assets[i].name == p.assets[i - 1].name)
                throw ToolError("duplicate asset name '" + p.assets[i].name + "' in package " + p.name + ": " +
                                p.assets[i - 1].sourceFile + " and " + p.assets[i].sourceFile);
        }
    }
    std::sort(tree.m_Packages.begin(), tree.m_Packages.end(), [](auto& a, auto& b) { return a.name < b.name; });
    // Runs last because a reference may point to any package. Each referring package already
    // exists by now, so the packageNamed calls inside add nothing and the sorted order holds.
    tree.resolveDependencies(warn);
    return tree;
}

void GameTree::scanAssets(const fs::path& gameDir) {
    fs::path root = gameDir / kAssetRoot;
    if (!fs::is_directory(root)) return;
    std::vector<fs::path> files = FilesUnder(root);
    // A lookup set for the sidecar test below, which asks whether the matching PNG is part of the
    // same walk.
    std::set<fs::path> all(files.begin(), files.end());
    for (const auto& file : files) {
        std::string rel = Relative(file, gameDir);  // ResourcesDynamic/UI/Common/btn.png
        std::string fileName = file.filename().string();
        // Cuts off the file name and its slash: "ResourcesDynamic/UI/Common/btn.png" has 34
        // characters, and 34 - 7 - 1 leaves the 26 of "ResourcesDynamic/UI/Common". The root
        // folder is part of rel, so there is always a slash to remove.
        std::string dir = rel.substr(0, rel.size() - fileName.size() - 1);
        std::string ext = Ext(fileName);
        // A PNG's sidecar is read with the PNG.
        if (ext == ".json" && Ext(fs::path(file).replace_extension().string()) == ".png" &&
            all.count(fs::path(file).replace_extension()))
            continue;
        CheckFolderNames(file, dir);
        // The resource manager splits an asset path at the first dot: directories must not
        // hold one and file names must.
        if (dir.find('.') != std::string::npos)
            throw ToolError(file.string() + ": directory names under " + kAssetRoot + "/ cannot contain '.'");
        if (fileName.find('.') == std::string::npos)
            throw ToolError(file.string() + ": an asset needs a file extension to be addressable");

        // TextAsset is the starting type, so a file whose extension matches no branch below is
        // packed as text with its bytes unchanged.
        SourceAsset asset{fileName, "TextAsset", rel, file.string(), ReadWholeFile(file)};
        // The name depends on the folder alone, so files of one folder share a package.
        std::string package = fw::Util::GetFileBundleName(dir + "/");
        if (ext == ".png") {
            MakeImageAsset(asset, file);
        } else if (ext == ".spriteatlas") {
            asset.type = "SpriteAtlas";
            asset.bytes = BuildSpriteAtlas(asset.bytes, file, gameDir);
        } else if (ext == ".ttf" || ext == ".otf") {
            std::string error;
            // Fonts, meshes and sounds are loaded only to prove that they can be; the loaded
            // object is dropped and the source bytes are packed.
            if (!Font::FromMemory(fileName, asset.bytes, &error))
                throw ToolError(file.string() + ": not a usable font: " + error);
            asset.type = "Font";
        } else if (ext == ".glb") {
            std::string error;
            if (!LoadGlbMesh(asset.bytes, fileName, &error)) throw ToolError(file.string() + ": not a usable mesh: " + error);
            asset.type = "Mesh";
        } else if (ext == ".wav" || ext == ".ogg" || ext == ".mp3") {
            try {
                AudioClip::FromBytes(fileName, asset.bytes);
            } catch (const std::exception& e) {
                throw ToolError(file.string() + ": not a readable sound: " + e.what());
            }
            asset.type = "AudioClip";
        } else if (ext == ".json" || ext == ".prefab" || ext == ".unity" || ext == ".mat" || ext == ".shader" ||
                   ext == ".effect" || ext == ".tween" || IsMotionAssetExtension(ext)) {
            // This must come before the asset is moved into its package, since it may change the
            // name, path, type and bytes.
            readJsonAsset(asset, ext, dir, package);
        }
        packageNamed(package).assets.push_back(std::move(asset));
    }
}

void CheckComponents(const std::string& type, const std::string& text, const std::string& file) {
    // Built on the first call and reused, so the component types are registered once however many
    // templates and scenes are checked.
    static const ComponentRegistry registry = [] {
        ComponentRegistry r;
        RegisterCoreComponentTypes(r);
        fw::RegisterGameComponentTypes(r);
        return r;
    }();
    // Asset references are checked against the tree (the dependency warnings); with no packages
    // to resolve them from, the reader's own "not found" lines are not worth showing.
    Log::SetConsoleEnabled(false);
    try {
        if (type == "Scene")
            SceneAsset::FromJson(file, text, registry, nullptr);
        else
            ObjectTemplate::FromJson(file, text, registry, nullptr);
    } catch (const std::exception& e) {
        // The console has to be switched on again before the throw, or later messages of the tool
        // would stay hidden.
        Log::SetConsoleEnabled(true);
        throw ToolError(e.what());
    }
    Log::SetConsoleEnabled(true);
}

void GameTree::readJsonAsset(SourceAsset& asset, const std::string& ext, const std::string& dir,
                             const std::string& package) {
    std::string text = Text(asset.bytes);
    nlohmann::json doc = ParseJsonFile(text, asset.sourceFile);
    // The type is settled first because it selects the checks that follow. A document that stays
    // TextAsset skips the depth, component, material and effect checks.
    asset.type = JsonType(ext, doc, asset.sourceFile);
    if (asset.type != "TextAsset") {
        // The player refuses documents nested beyond its limits; so does the build.
        try {
            // The depth checks come before CheckComponents and CollectStrings, which work through
            // the whole nested document.
            ObjectTemplateNode::CheckJsonDepth(text, asset.sourceFile);
            if (asset.type == "ObjectTemplate" || asset.type == "Scene") ObjectTemplateNode::CheckObjectDepth(doc, asset.sourceFile);
        } catch (const TemplateError& e) {
            throw ToolError(e.what());
        }
        if (asset.type == "ObjectTemplate" || asset.type == "Scene") CheckComponents(asset.type, text, asset.sourceFile);
    }
    if (asset.type == "Material") {
        try {
            // Parsed only as a test, with the result dropped. The reader is given just the asset
            // name, so the source path is put in front of its message; effect packs below are
            // handled the same way.
            Material::FromJson(asset.name, text);
        } catch (const std::exception& e) {
            throw ToolError(asset.sourceFile + ": " + e.what());
        }
    }
    if (asset.type == "EffectPack") {
        try {
            fw::EffectPack::FromJson(asset.name, doc);
        } catch (const std::exception& e) {
            throw ToolError(asset.sourceFile + ": " + e.what());
        }
    }
    CheckMotionAsset(asset, ext, doc);
    bool language = ext == ".json" && doc.is_object() && doc.contains("type") && doc["type"] == "Language";
    if (language) {
        // The table is packed under a new name: Common.json becomes Common.bytes. The asset path
        // has to follow, as it is the key that references are matched against, while sourceFile
        // still names the authored file for messages.
        asset.name = asset.name.substr(0, asset.name.size() - ext.size()) + ".bytes";
        asset.assetPath = dir + "/" + asset.name;
        asset.bytes = LanguageLines(doc, asset.sourceFile);
    } else if (asset.type != "TextAsset") {
        std::vector<std::string> strings;
        CollectStrings(doc, strings);
        // Every string is kept as a possible reference because the set of packed assets is not
        // known yet. The package is recorded by name, since a pointer could be invalidated as more
        // packages are added.
        for (auto& s : strings) m_References.push_back({package, asset.sourceFile, s});
    }
}

void GameTree::scanScripts(const fs::path& gameDir, const Warn& warn) {
    fs::path root = gameDir / kScriptRoot;
    if (!fs::is_directory(root)) return;
    for (const auto& file : FilesUnder(root)) {
        std::string rel = Relative(file, root);  // Game/Login/LoginView.lua
        // Ext lower-cases, so "Main.LUA" is accepted too. Other files only cause a warning and do
        // not stop the build.
        if (Ext(rel) != ".lua") {
            warn(file.string() + ": not a .lua file, left out of the script packages");
            continue;
        }
        // Script layout: the directory names the package ("lua" for the root, else "lua_" +
        // the lower-cased directory with "_" for "/"), the entry is the file name + ".bytes".
        auto slash = rel.rfind('/');
        std::string dir = slash == std::string::npos ? "" : rel.substr(0, slash);
        std::string fileName = slash == std::string::npos ? rel : rel.substr(slash + 1);
        CheckFolderNames(file, dir);
        // For Game/Login/LoginView.lua the folder "Game/Login" becomes "game_login", the key
        // "lua_game_login" and the package lua_game_login.unity3d, with the entry
        // LoginView.lua.bytes. A script directly under Lua/ keeps the plain key "lua".
        std::string key = "lua";
        if (!dir.empty()) {
            std::string d = Lower(dir);
            std::replace(d.begin(), d.end(), '/', '_');
            key += "_" + d;
        }
        // The final true marks the asset as a script, which keeps it out of the path table in
        // resolveDependencies. The asset path keeps the folder's original case, unlike the package
        // name.
        SourceAsset asset{fileName + ".bytes", "TextAsset", std::string(kScriptRoot) + "/" + rel, file.string(),
                          ReadWholeFile(file), true};
        CheckLuaSyntax(asset);
        packageNamed(key + ".unity3d").assets.push_back(std::move(asset));
    }
    // The binding's start-up script (value types and their operators) travels in the root script
    // package, so a content update can change it with the scripts; a game's own Lua/Startup.lua wins.
    auto& rootPackage = packageNamed("lua.unity3d");
    // Asked only after the loop, when a Startup.lua from the game would already be in this
    // package. Adding both would trip the duplicate name check in Scan.
    bool haveStartup = std::any_of(rootPackage.assets.begin(), rootPackage.assets.end(),
                                   [](const SourceAsset& a) { return a.name == "Startup.lua.bytes"; });
    if (!haveStartup) {
        std::string_view code = LuaStartupScript();
        rootPackage.assets.push_back({"Startup.lua.bytes", "TextAsset", std::string(kScriptRoot) + "/Startup.lua",
                                      "(the binding's start-up script)",
                                      std::vector<uint8_t>(code.begin(), code.end()), true});
    }
}

namespace {

// Searches this node's components first, then its children depth first, and stops at the first
// match. Missing or non-array "components" and "children" count as empty.
bool HoldsMain(const nlohmann::json& node) {
    if (!node.is_object()) return false;
    if (auto c = node.find("components"); c != node.end() && c->is_array())
        for (const auto& component : *c)
            if (component.is_object() && component.value("type", "") == "Main") return true;
    if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
        for (const auto& child : *ch)
            if (HoldsMain(child)) return true;
    return false;
}

// A scene the player can boot (Start, or any that carries the boot component) ships in the app
// package; the others are content the scripts load later, updated like any package.
bool IsStartScene(const std::string& entry, const nlohmann::json& doc) {
    // This one path counts as a start scene whatever the document holds; other scenes need the
    // component somewhere below one of their roots.
    if (entry == "Scenes/Start.unity") return true;
    if (auto roots = doc.find("roots"); doc.is_object() && roots != doc.end() && roots->is_array())
        for (const auto& root : *roots)
            if (HoldsMain(root)) return true;
    return false;
}

}  // namespace

void GameTree::scanShipped(const fs::path& gameDir) {
    for (const char* folder : {"Scenes", "Resources"}) {
        fs::path root = gameDir / folder;
        if (!fs::is_directory(root)) continue;
        for (const auto& file : FilesUnder(root)) {
            const std::string entry = std::string(folder) + "/" + Relative(file, root);
            if (Ext(file.string()) == ".unity") {
                std::vector<uint8_t> bytes = ReadWholeFile(file);
                // Scenes in both folders are parsed, so broken JSON stops the build even in a file
                // that is only shipped.
                nlohmann::json doc = ParseJsonFile(Text(bytes), file.string());
                // Only files from Scenes/ can move into a package; a .unity file under Resources/
                // is shipped whatever it contains.
                if (std::string(folder) == "Scenes" && !IsStartScene(entry, doc)) {
                    packScene(file, entry, std::move(bytes));
                    // Without this the packed scene would also be listed among the shipped files.
                    continue;
                }
            }
            m_Shipped.push_back({entry, file});
        }
    }
}

// Scenes/Battle.unity is the asset Battle.unity of scenes.unity3d (the package of its folder, by
// the resource manager's rule), loadable by the name "Battle" while that package is loaded.
void GameTree::packScene(const fs::path& file, const std::string& entry, std::vector<uint8_t> bytes) {
    const std::string fileName = file.filename().string();
    // For "Scenes/Battle.unity", 19 - 12 - 1 leaves the six characters of "Scenes"; a subfolder
    // would stay in dir and so take part in the package name.
    const std::string dir = entry.substr(0, entry.size() - fileName.size() - 1);
    CheckFolderNames(file, dir);
    if (dir.find('.') != std::string::npos)
        throw ToolError(file.string() + ": folder names under Scenes/ cannot contain '.'");
    const std::string package = fw::Util::GetFileBundleName(dir + "/");
    SourceAsset asset{fileName, "Scene", entry, file.string(), std::move(bytes)};
    // Gives packed scenes the same depth and component checks as scenes under the asset root, and
    // records their strings so that their package gets its dependencies.
    readJsonAsset(asset, ".unity", dir, package);
    packageNamed(package).assets.push_back(std::move(asset));
}

void GameTree::resolveDependencies(const Warn& warn) {
    // Maps each non-script asset path to its package. Matching is exact, including case, and
    // packed scenes are found under paths such as "Scenes/Battle.unity".
    std::map<std::string, std::string> packageOfPath;
    for (const auto& p : m_Packages)
        for (const auto& a : p.assets)
            if (!a.isScript) packageOfPath[a.assetPath] = p.name;
    std::string prefix = std::string(kAssetRoot) + "/";
    for (const auto& ref : m_References) {
        auto it = packageOfPath.find(ref.path);
        if (it == packageOfPath.end()) {
            // Most collected strings may be ordinary text, so a miss is reported only when the
            // string starts with "ResourcesDynamic/" and contains a dot, as an asset path does.
            if (ref.path.rfind(prefix, 0) == 0 && ref.path.find('.') != std::string::npos)
                warn(ref.from + ": refers to '" + ref.path + "', which is not in the game tree");
            continue;
        }
        // References inside one package add nothing, and the set merges repeats. Only direct
        // dependencies are stored: if A refers to B and B to C, A lists just B.
        if (it->second != ref.package) packageNamed(ref.package).dependencies.insert(it->second);
    }
}

}  // namespace bv::pack
