/*
 * Keeps a table from type name to loader function and runs the matching loader on an asset's raw
 * bytes. Load either returns a non-null asset or throws. Default builds the shared registry on
 * first use and fills it from RegisterContentAssetLoaders; later Register calls add to or replace
 * its entries.
 */
#include "engine/content/AssetLoaderRegistry.h"

#include <algorithm>
#include <stdexcept>

namespace bv {

void AssetLoaderRegistry::Register(const std::string& type, AssetLoader loader) {
    m_Loaders[type] = std::move(loader);
}

std::vector<std::string> AssetLoaderRegistry::RegisteredTypes() const {
    std::vector<std::string> out;
    for (const auto& [type, loader] : m_Loaders) out.push_back(type);
    std::sort(out.begin(), out.end());
    return out;
}

std::shared_ptr<Object> AssetLoaderRegistry::Load(const std::string& type, const std::string& name,
                                                  std::vector<uint8_t> bytes) const {
    auto it = m_Loaders.find(type);
    if (it == m_Loaders.end()) throw std::runtime_error("asset '" + name + "': no loader for type '" + type + "'");
    try {
        auto asset = it->second(name, std::move(bytes));
        // Thrown inside the try, so a null result gets the same asset and type prefix as a
        // loader's own exception.
        if (!asset) throw std::runtime_error("loader returned nothing");
        return asset;
    } catch (const std::exception& e) {
        throw std::runtime_error("asset '" + name + "' (" + type + "): " + e.what());
    }
}

AssetLoaderRegistry& AssetLoaderRegistry::Default() {
    static AssetLoaderRegistry* registry = [] {
        auto* r = new AssetLoaderRegistry;
        // Passes *r rather than calling Default(), which would re-enter this static's own
        // initialisation.
        RegisterContentAssetLoaders(*r);
        return r;
    }();
    return *registry;
}

}  // namespace bv
