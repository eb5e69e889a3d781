#pragma once
// Every package name with its direct dependencies, as the manifest package "StreamingAssets"
// stores it in its asset "AssetBundleManifest" (JSON, see docs/package-format.md).
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace bv {

class AssetBundleManifest : public Object {
public:
    static constexpr const char* kPackageName = "StreamingAssets";
    static constexpr const char* kAssetName = "AssetBundleManifest";

    AssetBundleManifest() : Object(kAssetName) {}
    // Throws std::runtime_error for JSON that is not a manifest or names a package twice.
    static std::shared_ptr<AssetBundleManifest> FromJson(std::string_view json);
    std::string ToJson() const;

    std::string_view typeName() const override { return "AssetBundleManifest"; }

    // Adds a package (in order); false when it is already listed.
    bool Add(std::string name, std::vector<std::string> directDependencies);

    // Every package name, in the manifest's order.
    std::vector<std::string> GetAllAssetBundles() const;
    // The listed dependencies of name; empty for an unknown name.
    std::vector<std::string> GetDirectDependencies(std::string_view name) const;
    // All packages name depends on, directly or indirectly: each once, dependencies before the
    // packages that need them, name itself never; cycles are cut.
    std::vector<std::string> GetAllDependencies(std::string_view name) const;
    bool Contains(std::string_view name) const;

private:
    struct Bundle {
        std::string name;
        std::vector<std::string> dependencies;
    };
    const Bundle* find(std::string_view name) const;

    std::vector<Bundle> m_Bundles;
    std::unordered_map<std::string, size_t> m_Index;
};

}  // namespace bv
