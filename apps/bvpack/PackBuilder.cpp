/*
 * Turns a scanned game tree into package files, an index of them and an app package, all inside a
 * staging folder that is renamed over OUT as the last step. Run drives it: it settles the
 * encryption mode, keys, previous index and version first, then builds the packages and their
 * manifest in memory, and only then writes them to disk. Index entries are computed from the final
 * bytes, enciphered or not, and the app package is filled from files already written, so these
 * stages cannot be swapped. A ToolError thrown on the way unwinds through the staging folder,
 * which deletes itself.
 */
#include "apps/bvpack/PackBuilder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <climits>
#include <fstream>
#include <functional>

#include "apps/bvpack/AppPackageWriter.h"
#include "apps/bvpack/CommandLine.h"
#include "apps/bvpack/GameTree.h"
#include "apps/bvpack/Progress.h"
#include "apps/bvpack/ToolError.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/content/PackageWriter.h"
#include "engine/io/MemoryStream.h"
#include "framework/core/AppConst.h"
#include "framework/core/Util.h"
#include "framework/resources/CABStream.h"
#include "framework/resources/CryptUtil.h"
#include "framework/update/AssetFileIndex.h"

namespace bv::pack {

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "bvpack build GAME_DIR --out OUT [--encrypt none|lua|all] [--previous OLD_INDEX] [--bundle-version N] "
    "[--key K] [--salt-prefix S] [--allow-no-main]";

// A sibling of OUT that is removed unless the build commits it.
class StagingDir {
public:
    // Throws before anything needs cleaning up: the destructor does not run for a constructor that
    // throws, and m_Path is set only once the folder exists.
    explicit StagingDir(const fs::path& out) {
        fs::path parent = out.parent_path().empty() ? fs::path(".") : out.parent_path();
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec) throw ToolError(parent.string() + ": " + ec.message());
        // Staging sits in OUT's own parent because a rename cannot cross file systems. For OUT
        // "build/out" the pattern is "build/.out.tmp-XXXXXX", and mkdtemp overwrites the six X's
        // in place, so pattern then holds the real name.
        std::string pattern = (parent / ("." + out.filename().string() + ".tmp-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw ToolError(parent.string() + ": cannot create a temporary folder");
        m_Path = pattern;
        // mkdtemp makes it private; OUT/patch/ is served by a web server running as another user.
        fs::permissions(m_Path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec, ec);
    }
    // An empty m_Path means commit has handed the folder over. Errors are swallowed because this
    // may run while another exception is unwinding.
    ~StagingDir() {
        if (!m_Path.empty()) {
            std::error_code ec;
            fs::remove_all(m_Path, ec);
        }
    }
    const fs::path& path() const { return m_Path; }
    // Moves the finished folder to out, replacing what was there.
    void commit(const fs::path& out) {
        std::error_code ec;
        fs::path old;
        // symlink_status looks at the link itself, so an OUT that is a symbolic link is refused
        // even when it points to a folder.
        if (fs::exists(fs::symlink_status(out))) {
            if (!fs::is_directory(fs::symlink_status(out))) throw ToolError(out.string() + ": exists and is not a folder");
            // The earlier output is set aside, not deleted, so that it can be put back if the
            // second rename fails. Its name extends the unique staging name, for example
            // ".out.tmp-a1B2c3.old".
            old = m_Path;
            old += ".old";
            fs::rename(out, old, ec);
            if (ec) throw ToolError(out.string() + ": cannot be replaced: " + ec.message());
        }
        fs::rename(m_Path, out, ec);
        if (ec) {
            if (!old.empty()) fs::rename(old, out);
            throw ToolError(out.string() + ": cannot be written: " + ec.message());
        }
        // From here the new output is in place. Clearing the path stops the destructor from acting
        // on it, and failing to delete the old copy does not fail the build.
        m_Path.clear();
        if (!old.empty()) fs::remove_all(old, ec);
    }

private:
    fs::path m_Path;
};

// Compares path text only, so callers pass resolved paths. Equal paths give "." and count as
// inside; "/g/Lua/x" against "/g/Lua" gives "x", inside; "/g" against "/g/Lua" gives "..",
// outside. An empty result, as when just one path is absolute, counts as outside.
bool IsInside(const fs::path& inner, const fs::path& outer) {
    auto rel = inner.lexically_relative(outer);
    return !rel.empty() && *rel.begin() != "..";
}

// OUT is replaced as a whole, so it must not hold the sources and must not be some other folder
// that happens to exist: only an empty folder or an earlier build is replaced.
void CheckOut(const fs::path& out, const fs::path& gameDir) {
    std::error_code ec;
    // Links and ".." are resolved in the parts that exist, so a linked route into the game tree is
    // still recognised. OUT itself need not exist yet.
    fs::path game = fs::weakly_canonical(fs::absolute(gameDir), ec);
    fs::path target = fs::weakly_canonical(out, ec);
    if (IsInside(game, target)) throw ToolError(out.string() + ": OUT would replace the game tree " + gameDir.string());
    for (const char* folder : {"ResourcesDynamic", "Lua", "Scenes", "Resources"})
        if (IsInside(target, game / folder)) throw ToolError(out.string() + ": OUT cannot lie inside the game's " + folder + "/");
    // A missing or empty OUT needs no further check. A plain file also returns here and is refused
    // later by StagingDir::commit.
    if (!fs::is_directory(out, ec) || fs::is_empty(out, ec)) return;
    if (!fs::exists(out / "app.apk") && !fs::is_directory(out / "patch"))
        throw ToolError(out.string() + ": exists and is not an earlier bvpack output; not replacing it");
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing before the test flushes the buffer, so a disk that fills up on the last block is
    // reported too.
    out.close();
    if (!out) throw ToolError(path.string() + ": cannot be written");
}

// The salt takes in the package name, so the result belongs to that name: enciphered bytes cannot
// simply be stored under another one.
std::vector<uint8_t> Encipher(std::vector<uint8_t> plain, const PackKeys& keys, const std::string& packageName) {
    auto memory = std::make_unique<MemoryStream>();
    // The move below hands the buffer to cab, and this raw pointer is the way back to it. It has
    // to be read before cab goes out of scope.
    MemoryStream* sink = memory.get();
    fw::CABStream cab(std::move(memory), keys.passPhrase, fw::CABStream::PackageSalt(keys.saltPrefix, packageName));
    cab.Write(plain.data(), 0, plain.size());
    return sink->ToArray();
}

// In Lua mode each script is encrypted by itself and the other assets stay plain. In All mode the
// assets go in plain and the finished package is enciphered as a whole, so scripts are not
// encrypted twice.
std::vector<uint8_t> PackageBytes(const SourcePackage& package, EncryptMode mode, const PackKeys& keys) {
    MemoryStream stream;
    PackageWriter writer(stream);
    for (const auto& asset : package.assets) {
        if (asset.isScript && mode == EncryptMode::Lua) {
            // Encrypted bytes look random and would not shrink, so they are stored uncompressed.
            // In All mode compression has already happened by the time Encipher runs.
            writer.Add(asset.name, asset.type, fw::CryptUtil::Encrypt(asset.bytes, keys.passPhrase), Compression::None);
        } else {
            writer.Add(asset.name, asset.type, asset.bytes, Compression::Zstd);
        }
    }
    writer.Finish();
    std::vector<uint8_t> bytes = stream.ToArray();
    return mode == EncryptMode::All ? Encipher(std::move(bytes), keys, package.name) : bytes;
}

std::unique_ptr<fw::AssetFileIndex> ReadPrevious(const std::string& file) {
    auto bytes = ReadWholeFile(file);
    auto index = fw::AssetFileIndex::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!index) throw ToolError(file + ": not a valid files.txt");
    return index;
}

// Walks a scene node and its descendants depth first, calling fn for each component of type
// "Main". The path grows into a JSON pointer for error messages, such as
// "/roots/0/children/2/components/1". Nodes that are not objects, and fields that are not arrays,
// are passed over.
void ForEachMain(const nlohmann::json& node, const std::string& path,
                 const std::function<void(const nlohmann::json&, const std::string&)>& fn) {
    if (!node.is_object()) return;
    if (auto c = node.find("components"); c != node.end() && c->is_array())
        for (size_t i = 0; i < c->size(); ++i)
            if ((*c)[i].is_object() && (*c)[i].value("type", "") == "Main") fn((*c)[i], path + "/components/" + std::to_string(i));
    if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
        for (size_t i = 0; i < ch->size(); ++i) ForEachMain((*ch)[i], path + "/children/" + std::to_string(i), fn);
}

// What can be known now about whether the app will boot: the entry script, the start scene,
// and a scene whose boot options can never read the content as it is packed.
void CheckBoot(const GameTree& tree, const fs::path& gameDir, EncryptMode mode, bool allowNoMain,
               const std::function<void(const std::string&)>& warn) {
    bool haveMain = false;
    for (const auto& package : tree.packages())
        for (const auto& asset : package.assets)
            if (asset.isScript && asset.assetPath == "Lua/Main.lua") haveMain = true;
    if (!haveMain && !allowNoMain)
        throw ToolError((gameDir / "Lua/Main.lua").string() +
                        ": missing; the boot runs it and its Main() first (--allow-no-main packs content without it)");
    bool haveStart = false;
    for (const auto& shipped : tree.shipped()) {
        if (shipped.entry == "Scenes/Start.unity") haveStart = true;
        // Just the ".unity" files under Scenes/ are parsed; rfind with position 0 is a prefix
        // test. Each of them is checked, not the start scene alone.
        if (shipped.entry.rfind("Scenes/", 0) != 0 || shipped.file.extension() != ".unity") continue;
        const std::vector<uint8_t> bytes = ReadWholeFile(shipped.file);
        const std::string text(bytes.begin(), bytes.end());
        nlohmann::json scene = ParseJsonFile(text, shipped.file.string());
        CheckComponents("Scene", text, shipped.file.string());
        if (!scene.is_object() || !scene.contains("roots") || !scene["roots"].is_array()) continue;
        for (size_t i = 0; i < scene["roots"].size(); ++i)
            ForEachMain(scene["roots"][i], "/roots/" + std::to_string(i), [&](const nlohmann::json& main, const std::string& at) {
                auto bundle = main.find("m_BundleMode");
                // A missing m_BundleMode, or one that is not a boolean, counts as false. That
                // matters only in All mode; in the other modes the walk finds nothing to refuse.
                const bool bundleMode = bundle != main.end() && bundle->is_boolean() && bundle->get<bool>();
                // Outside bundle mode the update does not unpack, and EncryptAll packages are read
                // only from the unpacked copies: the pair never gets past the resource manager.
                if (mode == EncryptMode::All && !bundleMode)
                    throw ToolError(shipped.file.string() + ": " + at + "/m_BundleMode: " +
                                    (bundle == main.end() ? std::string("not set (false)") : bundle->dump()) +
                                    ", but EncryptAll content is read only in bundle mode: this scene could never boot "
                                    "(set it to true, or build with --encrypt none or lua)");
            });
    }
    if (!haveStart)
        warn((gameDir / "Scenes/Start.unity").string() +
             ": no start scene; `brisvane run` of this app runs only the content update");
}

struct Output {
    std::string name;
    std::vector<uint8_t> bytes;
};

}  // namespace

// The digits let a numeric setting pass through after being dumped to text: the JSON number 1
// becomes "1" and gives Lua. Matching is case-sensitive, and other text gives nullopt so that the
// caller can word the error.
std::optional<EncryptMode> PackBuilder::ParseMode(const std::string& text) {
    if (text == "none" || text == "None" || text == "0") return EncryptMode::None;
    if (text == "lua" || text == "EncryptLua" || text == "1") return EncryptMode::Lua;
    if (text == "all" || text == "EncryptAll" || text == "2") return EncryptMode::All;
    return std::nullopt;
}

const char* PackBuilder::SettingsName(EncryptMode mode) {
    switch (mode) {
        case EncryptMode::None: return "None";
        case EncryptMode::Lua: return "EncryptLua";
        case EncryptMode::All: return "EncryptAll";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new mode is not handled.
    return "None";
}

// Throws ToolError for bad input and returns 0 on success. The order matters: the checks need no
// cleanup, and once the staging folder exists each exit before commit removes it.
int PackBuilder::Run(const std::vector<std::string>& argv) {
    CommandLine args(argv, {"--out", "--encrypt", "--previous", "--bundle-version", "--key", "--salt-prefix"},
                     {"--allow-no-main"});
    args.expectPositional(1, kUsage);
    auto outArg = args.value("--out");
    if (!outArg || outArg->empty()) throw ToolError("--out is required; usage: " + std::string(kUsage));
    fs::path gameDir = args.positional()[0];
    fs::path out = fs::absolute(*outArg).lexically_normal();
    // "build/out/" keeps its trailing slash when normalised and so has an empty file name.
    // Dropping it gives "build/out", which StagingDir needs to name its sibling.
    if (out.filename().empty()) out = out.parent_path();

    // Everything that can be wrong with the input is found before anything is written.
    auto warn = [](const std::string& w) { std::fprintf(stderr, "bvpack: warning: %s\n", w.c_str()); };
    GameTree tree = GameTree::Scan(gameDir, warn);
    nlohmann::json settings = tree.settings();

    EncryptMode mode = EncryptMode::None;
    if (auto e = args.value("--encrypt")) {
        // The command line takes only the three lower-case words, a narrower set than ParseMode
        // knows, so the dereference below always finds a value.
        if (*e != "none" && *e != "lua" && *e != "all") throw ToolError("--encrypt: expected none, lua or all, got '" + *e + "'");
        mode = *ParseMode(*e);
    } else if (settings.contains("EncryptMode")) {
        const auto& v = settings["EncryptMode"];
        // Text is used as it is and anything else is dumped, so both "EncryptLua" and 1 select
        // Lua, while true or 2.0 matches nothing and is refused.
        auto parsed = ParseMode(v.is_string() ? v.get<std::string>() : v.dump());
        if (!parsed) throw ToolError((gameDir / "BuildSettings.json").string() + ": EncryptMode " + v.dump() + " is not None, EncryptLua or EncryptAll");
        mode = *parsed;
    }
    CheckBoot(tree, gameDir, mode, args.flag("--allow-no-main"), warn);
    PackKeys keys = PackKeys::Resolve(args, &settings);
    // Lua mode uses the pass phrase alone; All also salts each package and needs the prefix. With
    // None, missing keys are no error.
    if (mode != EncryptMode::None) keys.requirePassPhrase();
    if (mode == EncryptMode::All) keys.requireSaltPrefix();

    std::unique_ptr<fw::AssetFileIndex> previous;
    if (auto p = args.value("--previous")) {
        previous = ReadPrevious(*p);
        // The next version would not fit the index's whole numbers.
        if (previous->BundleVersion() >= INT32_MAX)
            throw ToolError(*p + ": bundle version " + std::to_string(previous->BundleVersion()) +
                            " is the largest an index can hold; start a new series with --bundle-version");
        for (const fw::AssetInfo& info : previous->AssetInfos())
            if (info.version >= INT32_MAX)
                throw ToolError(*p + ": " + info.name + " has version " + std::to_string(info.version) +
                                ", the largest an index can hold");
    }
    // With a previous bundle version of 7 this build becomes 8; without a previous index it takes
    // the built-in number. An explicit --bundle-version overrides both, and its limit of
    // 1073741824 leaves room for later builds to add one.
    int version = previous ? previous->BundleVersion() + 1 : fw::AppConst::BundleVersion;
    if (auto v = args.intValue("--bundle-version", 0, 1 << 30)) version = *v;
    std::string platform = settings.value("Platform", std::string("Android"));
    // The platform becomes a single folder under patch/, so separators are refused, and so are
    // dots, which rules out "." and "..".
    if (platform.empty() || platform.find_first_of("/\\.") != std::string::npos)
        throw ToolError("Platform '" + platform + "' in the build settings is not a folder name");

    CheckOut(out, gameDir);
    StagingDir staging(out);
    fs::path patchDir = staging.path() / "patch" / platform;
    fs::path versionDir = patchDir / std::to_string(version);
    fs::create_directories(versionDir);

    // The three extra steps are the manifest package, the index and app.apk; a new step call below
    // has to be counted here.
    int total = int(tree.packages().size()) + 3;
    Progress progress(total, isatty(STDERR_FILENO) == 1);
    // Holds the bytes of all packages until the index loop writes them, the manifest package last.
    // Nothing reaches versionDir before every package has been built.
    std::vector<Output> outputs;
    AssetBundleManifest manifest;
    for (const auto& package : tree.packages()) {
        progress.step(package.name);
        outputs.push_back({package.name, PackageBytes(package, mode, keys)});
        manifest.Add(package.name, {package.dependencies.begin(), package.dependencies.end()});
    }
    progress.step(AssetBundleManifest::kPackageName);
    {
        // The manifest goes through the same PackageBytes as the rest, so All mode enciphers it
        // too. It has no entry for itself, since its JSON is made from the packages added above.
        SourcePackage manifestPackage{AssetBundleManifest::kPackageName, {}, {}};
        std::string json = manifest.ToJson();
        manifestPackage.assets.push_back({AssetBundleManifest::kAssetName, "AssetBundleManifest", "", "",
                                          std::vector<uint8_t>(json.begin(), json.end())});
        outputs.push_back({AssetBundleManifest::kPackageName, PackageBytes(manifestPackage, mode, keys)});
    }

    progress.step(fw::AppConst::IndexFileName);
    fw::AssetFileIndex index(version);
    BuildSummary summary{version, int(tree.packages().size()), 0};
    for (const auto& o : outputs) {
        // info.size is an int, so a bigger file would be recorded with a wrong size.
        if (o.bytes.size() > size_t(INT32_MAX)) throw ToolError(o.name + ": larger than files.txt can describe");
        fw::AssetInfo info;
        info.name = o.name;
        // The hash covers the bytes as shipped, after encryption, so a change of mode or key can
        // raise a file's version even though its source is the same.
        info.hash = fw::Util::md5(std::string_view(reinterpret_cast<const char*>(o.bytes.data()), o.bytes.size()));
        info.size = int(o.bytes.size());
        // A file's own version grows only when its bytes changed; new files start at 1.
        const fw::AssetInfo* old = previous ? previous->AssetInfos().find(o.name) : nullptr;
        bool changed = !old || old->hash != info.hash || old->size != info.size;
        // A file at version 3 stays at 3 if hash and size match and becomes 4 if either differs.
        // Without a previous index every file is new, gets version 1 and counts as changed.
        info.version = !old ? 1 : changed ? old->version + 1 : old->version;
        if (changed) ++summary.changedFiles;
        index.MutableAssetInfos().add(info);
        WriteFile(versionDir / o.name, o.bytes);
    }
    // The index lies beside the numbered version folder, not in it. It must be on disk before the
    // app package below copies it.
    if (!index.Dump((patchDir / fw::AppConst::IndexFileName).string()))
        throw ToolError((patchDir / fw::AppConst::IndexFileName).string() + ": cannot be written");

    progress.step("app.apk");
    // The app reads its encryption mode (and keys) from here, so app and content always agree.
    settings["EncryptMode"] = SettingsName(mode);
    // Keys given on the command line replace those in the settings here; otherwise the app would
    // carry keys that do not match its content.
    if (!keys.passPhrase.empty()) settings["CipherPassPhrase"] = keys.passPhrase;
    if (!keys.saltPrefix.empty()) settings["CipherSaltPrefix"] = keys.saltPrefix;
    {
        // The inner scope closes the writer and destroys it before commit renames the folder its
        // file is in.
        AppPackageWriter apk(staging.path() / "app.apk");
        for (const auto& o : outputs) apk.addFile("assets/" + o.name, versionDir / o.name, true);
        apk.addFile("assets/" + fw::AppConst::IndexFileName, patchDir / fw::AppConst::IndexFileName, false);
        apk.addBytes("assets/BuildSettings.json", settings.dump(2) + "\n", false);
        for (const auto& shipped : tree.shipped()) apk.addFile("assets/" + shipped.entry, shipped.file, false);
        apk.close();
    }
    progress.finish();
    staging.commit(out);
    std::printf("bvpack: %d packages + %s, bundle version %d, encrypt %s, %d changed file(s) -> %s\n", summary.packages,
                AssetBundleManifest::kPackageName, version, SettingsName(mode), summary.changedFiles, out.c_str());
    return 0;
}

}  // namespace bv::pack
