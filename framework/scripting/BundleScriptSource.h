#pragma once
// A script package read out of a loaded content package: each entry is a text asset.
#include <memory>
#include <optional>
#include <string>

#include "engine/lua/LuaScriptLoader.h"

namespace bv {
class AssetBundle;
}

namespace bv::fw {

class BundleScriptSource : public ScriptSource {
public:
    explicit BundleScriptSource(std::shared_ptr<AssetBundle> bundle) : m_Bundle(std::move(bundle)) {}
    std::optional<std::string> read(const std::string& entryName) override;
    const std::shared_ptr<AssetBundle>& bundle() const { return m_Bundle; }

private:
    std::shared_ptr<AssetBundle> m_Bundle;
};

}  // namespace bv::fw
