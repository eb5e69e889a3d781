/*
 * Turns a content path into an asset in two steps: the path is split into directory and asset
 * name, then the directory becomes a package name that is looked up among the loaded bundles.
 * Resolve reports each failing step through one helper and returns null instead of throwing. It
 * keeps no state of its own, so the default resolver can be one shared const object.
 */
#include "engine/content/AssetResolver.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"

namespace bv {

// Trailing separators go first, so "UI/Common//" gives "ui_common.unity3d" and "/" alone gives an
// empty name. Lower-casing runs before the suffix test, so "UI.Unity3D" does not get a second
// extension.
std::string AssetResolver::PackageNameOf(std::string_view directory) {
    std::string name(directory);
    while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    if (name.empty()) return {};
    for (char& c : name) {
        if (c == '/' || c == '\\') c = '_';
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    static constexpr std::string_view kExt = ".unity3d";
    if (!name.ends_with(kExt)) name += kExt;
    return name;
}

bool AssetResolver::SplitAssetPath(std::string_view path, std::string& directory, std::string& asset) {
    // For "a/b.c/d.png" the first dot is at 3 and the search back from it finds the slash at 1. A
    // path such as "/x.png" has an empty directory and is refused, though both outputs have been
    // written by then.
    size_t dot = path.find('.');
    if (dot == std::string_view::npos) return false;
    size_t slash = path.rfind('/', dot);
    if (slash == std::string_view::npos) return false;
    directory.assign(path.substr(0, slash));
    asset.assign(path.substr(slash + 1));
    return !directory.empty() && !asset.empty();
}

std::shared_ptr<Object> AssetResolver::Resolve(const std::string& path, const AssetType& type,
                                               std::string* error) const {
    auto fail = [&](const std::string& why) -> std::shared_ptr<Object> {
        if (error) *error = why;
        return nullptr;
    };
    std::string directory, asset;
    if (!SplitAssetPath(path, directory, asset)) return fail("'" + path + "' is not an asset path (directory/name.ext)");
    Engine* engine = Engine::current();
    if (!engine) return fail("no engine to resolve '" + path + "'");
    auto& service = engine->extension<AssetBundleService>();
    std::string package = PackageNameOf(directory);
    auto bundle = service.GetLoadedAssetBundle(package);
    if (!bundle) return fail("package " + package + " of '" + path + "' is not loaded");
    auto obj = service.LoadAsset(*bundle, asset, type);
    if (!obj) return fail("package " + package + " has no " + type.name + " '" + asset + "'");
    return obj;
}

const AssetResolver& AssetResolver::Default() {
    static const AssetResolver resolver;
    return resolver;
}

}  // namespace bv
