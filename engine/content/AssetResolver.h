#pragma once
// Turns an asset path as content names it ("ResourcesDynamic/UI/Common/button.png") into the
// loaded asset: the directory names the package (lower-cased, slashes to underscores,
// ".unity3d"), the rest is the asset's name in it. Looks only at packages already loaded, since
// the resource layer loads a package's dependencies before the package itself.
#include <memory>
#include <string>
#include <string_view>

#include "engine/content/AssetBundleService.h"

namespace bv {

class AssetResolver {
public:
    virtual ~AssetResolver() = default;

    // Null when the path does not split or its package is not loaded or lacks the asset; the
    // reason goes to *error.
    virtual std::shared_ptr<Object> Resolve(const std::string& path, const AssetType& type, std::string* error) const;

    // The package name of a directory path: "ResourcesDynamic/ArtRes/Effects" gives
    // "resourcesdynamic_artres_effects.unity3d". Empty for an empty directory.
    static std::string PackageNameOf(std::string_view directory);
    // Splits at the last "/" before the first "." (the resource layer's rule):
    // "a/b.c/d.png" gives package key "a" and asset "b.c/d.png". False when there is no "." or no
    // "/" before it.
    static bool SplitAssetPath(std::string_view path, std::string& directory, std::string& asset);

    // Resolves through the AssetBundleService of the current engine.
    static const AssetResolver& Default();
};

}  // namespace bv
